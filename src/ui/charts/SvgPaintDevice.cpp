/*
 * Turns the drawing calls of a QPainter into SVG text. The device owns one engine; painting on it
 * runs begin, then state updates mixed with draw calls, then end, and each draw call appends an
 * element to a shared body string in painting order. Paths, polygons and clips are mapped to
 * device coordinates before they are written, while text and images keep their own coordinates and
 * carry the transformation as a matrix attribute. Pen, brush and transformation are cached from
 * the state updates, so an element is styled by the last update before it. A clip is an open group
 * in the body that has to be closed before the next clip or the end of the document.
 */
#include "ui/charts/SvgPaintDevice.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>

namespace quarvel::ui {
namespace {

// Serves both the resolution the device reports and the point-to-pixel conversion of text, so that
// layout and written font sizes agree.
constexpr int DOTS_PER_INCH = 96;
constexpr double MILLIMETRES_PER_INCH = 25.4;

// Six significant digits, with a dot as decimal separator whatever the locale, as SVG needs:
// 1234.567 becomes 1234.57.
QString Number(double value) { return QString::number(value, 'g', 6); }

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// Leaves out the alpha value, which Opacity writes as an attribute of its own.
QString ColourText(const QColor& colour) { return colour.name(QColor::HexRgb); }

// The path data of Path in device coordinates.
QString PathData(const QPainterPath& path) {
  QString data;
  for (int index = 0; index < path.elementCount(); ++index) {
    const QPainterPath::Element element = path.elementAt(index);
    // Qt stores a cubic curve as one CurveToElement and two CurveToDataElements, so the three
    // points come out after a single C, as in "C1,2 3,4 5,6".
    switch (element.type) {
      case QPainterPath::MoveToElement:
        data += 'M';
        break;
      case QPainterPath::LineToElement:
        data += 'L';
        break;
      case QPainterPath::CurveToElement:
        data += 'C';
        break;
      case QPainterPath::CurveToDataElement:
        data += ' ';
        break;
    }
    data += Number(element.x) + ',' + Number(element.y);
  }
  return data;
}

// A gradient brush is reduced to the colour of its first stop; a brush without a gradient gives
// its plain colour.
QColor BrushColour(const QBrush& brush) {
  if (const QGradient* gradient = brush.gradient(); gradient && !gradient->stops().isEmpty())
    return gradient->stops().first().second;
  return brush.color();
}

}  // namespace

class SvgPaintEngine final : public QPaintEngine {
 public:
  // Claiming every feature makes QPainter hand over its calls as they are instead of emulating
  // some of them by other means.
  SvgPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  bool begin(QPaintDevice* device) override {
    const int width = device->width(), height = device->height();
    // Starting again drops the earlier drawing, so one device can be painted more than once and
    // then holds the last painting only.
    body_.clear();
    clipOpen_ = false;
    clipCount_ = 0;
    header_ = QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                  "version=\"1.1\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
                  .arg(width)
                  .arg(height);
    return true;
  }

  bool end() override {
    CloseClip();
    return true;
  }

  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) pen_ = state.pen();
    if (flags & DirtyBrush) brush_ = state.brush();
    // The transformation has to be taken over before UpdateClip runs, which maps the clip with it.
    if (flags & DirtyTransform) transform_ = state.transform();
    if (flags & DirtyFont) font_ = state.font();
    if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) UpdateClip(state, flags);
  }

  void drawPath(const QPainterPath& path) override {
    const QPainterPath device = transform_.map(path);
    body_ += QStringLiteral("<path d=\"%1\"%2%3/>\n")
                 .arg(PathData(device), FillAttributes(path.fillRule()), StrokeAttributes());
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    // Needs at least one point. A polyline stays open and is written without fill; the other modes
    // are closed, and only WindingMode fills by the winding rule.
    QPainterPath path;
    path.moveTo(points[0]);
    for (int index = 1; index < count; ++index) path.lineTo(points[index]);
    if (mode != PolylineMode) path.closeSubpath();
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    const QPainterPath device = transform_.map(path);
    body_ += QStringLiteral("<path d=\"%1\"%2%3/>\n")
                 .arg(PathData(device), mode == PolylineMode ? QStringLiteral(" fill=\"none\"")
                                                             : FillAttributes(path.fillRule()),
                      StrokeAttributes());
  }

  void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
    // Pixmaps go the same way as images and end up as embedded PNG data.
    drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
  }

  void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                 Qt::ImageConversionFlags) override {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Only the source part is embedded, widened to whole pixels; preserveAspectRatio="none" then
    // lets it stretch to the target rectangle as Qt would.
    image.copy(source.toAlignedRect()).save(&buffer, "PNG");
    body_ += QStringLiteral(
                 "<image transform=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\" "
                 "preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,%6\"/>\n")
                 .arg(Matrix(), Number(target.x()), Number(target.y()), Number(target.width()),
                      Number(target.height()), QString::fromLatin1(png.toBase64()));
  }

  // Text at its baseline origin, in the painter's font and pen colour.
  void drawTextItem(const QPointF& origin, const QTextItem& textItem) override {
    const QFont font = textItem.font();
    // A font set in points has no pixel size (Qt gives -1), so it is converted: 9 points are 9 *
    // 96 / 72 = 12 pixels.
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * DOTS_PER_INCH / 72.0;
    // The family the font resolved to, then the generic one of its kind.
    const QString generic = font.styleHint() == QFont::Serif ? QStringLiteral("serif") : QStringLiteral("sans-serif");
    QString style = QStringLiteral(" font-family=\"'%1', %2\" font-size=\"%3\"")
                        .arg(Escaped(QFontInfo(font).family()), generic, Number(pixels));
    if (font.bold()) style += QStringLiteral(" font-weight=\"bold\"");
    if (font.italic()) style += QStringLiteral(" font-style=\"italic\"");
    // All values go into one arg call, which replaces the markers in a single pass, so a "%1"
    // within the drawn text stays as it is. xml:space keeps runs of blanks.
    body_ += QStringLiteral("<text transform=\"%1\" x=\"%2\" y=\"%3\"%4 fill=\"%5\"%6 xml:space=\"preserve\">%7</text>\n")
                 .arg(Matrix(), Number(origin.x()), Number(origin.y()), style, ColourText(pen_.color()),
                      Opacity("fill-opacity", pen_.color()), Escaped(textItem.text()));
  }

  // Closes a clip group still open in the returned text only, leaving the engine's state alone, so
  // it can also be called while painting.
  QString Document() const { return header_ + body_ + (clipOpen_ ? QStringLiteral("</g>\n") : QString()) + "</svg>\n"; }

 private:
  QString Matrix() const {
    // Qt's m11, m12, m21, m22, dx, dy are in the order of SVG's a to f.
    return QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
        .arg(Number(transform_.m11()), Number(transform_.m12()), Number(transform_.m21()), Number(transform_.m22()),
             Number(transform_.dx()), Number(transform_.dy()));
  }

  static QString Opacity(const char* attribute, const QColor& colour) {
    // Opaque is SVG's default and needs no attribute; an alpha of 128 gives 0.501961.
    if (colour.alpha() == 255) return QString();
    return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(attribute), Number(colour.alphaF()));
  }

  QString FillAttributes(Qt::FillRule rule) const {
    if (brush_.style() == Qt::NoBrush) return QStringLiteral(" fill=\"none\"");
    const QColor colour = BrushColour(brush_);
    // SVG fills by the nonzero rule unless told otherwise, so only the odd-even rule is written.
    return QStringLiteral(" fill=\"%1\"%2%3")
        .arg(ColourText(colour), Opacity("fill-opacity", colour),
             rule == Qt::OddEvenFill ? QStringLiteral(" fill-rule=\"evenodd\"") : QString());
  }

  QString StrokeAttributes() const {
    if (pen_.style() == Qt::NoPen) return QStringLiteral(" stroke=\"none\"");
    const QColor colour = pen_.brush().style() == Qt::SolidPattern ? pen_.color() : BrushColour(pen_.brush());
    // A cosmetic pen keeps its width whatever the transformation.
    const double scale = pen_.isCosmetic() ? 1.0 : std::sqrt(std::fabs(transform_.determinant()));
    const double width = std::max(pen_.widthF(), pen_.isCosmetic() ? 1.0 : 0.0) * scale;
    QString attributes = QStringLiteral(" stroke=\"%1\"%2 stroke-width=\"%3\"")
                             .arg(ColourText(colour), Opacity("stroke-opacity", colour), Number(width > 0 ? width : 1));
    if (pen_.style() != Qt::SolidLine) {
      QStringList dashes;
      // Qt counts dashes in pen widths, SVG in user units: a pattern of 4, 2 on a width of 3
      // becomes 12, 6.
      for (qreal dash : pen_.dashPattern()) dashes << Number(dash * (width > 0 ? width : 1));
      attributes += QStringLiteral(" stroke-dasharray=\"%1\"").arg(dashes.join(' '));
    }
    return attributes;
  }

  void UpdateClip(const QPaintEngineState& state, DirtyFlags flags) {
    // The previous group ends first, so clip groups never nest and an earlier clip does not narrow
    // the new one.
    CloseClip();
    if (!state.isClipEnabled() || state.clipOperation() == Qt::NoClip) return;
    QPainterPath clip;
    if (flags & DirtyClipPath)
      clip = state.clipPath();
    else if (flags & DirtyClipRegion)
      clip.addRegion(state.clipRegion());
    else
      return;
    // Counts up from clip1 within a painting, as each id must be unique in the document.
    const QString id = QStringLiteral("clip%1").arg(++clipCount_);
    // The group itself has no transformation, so the clip stays in device coordinates even for
    // text and images that carry a matrix.
    body_ += QStringLiteral("<clipPath id=\"%1\"><path d=\"%2\"/></clipPath>\n<g clip-path=\"url(#%1)\">\n")
                 .arg(id, PathData(transform_.map(clip)));
    clipOpen_ = true;
  }

  void CloseClip() {
    if (!clipOpen_) return;
    body_ += QStringLiteral("</g>\n");
    clipOpen_ = false;
  }

  QString header_;
  QString body_;
  // The painter's state as last reported; updateState replaces a value only when its dirty flag is
  // set.
  QPen pen_;
  QBrush brush_;
  QTransform transform_;
  QFont font_;
  // True exactly while body_ holds a group that is not closed yet.
  bool clipOpen_ = false;
  int clipCount_ = 0;
};

SvgPaintDevice::SvgPaintDevice(QSize size) : size_(size), engine_(std::make_unique<SvgPaintEngine>()) {}

// Defined here because the unique_ptr needs the complete SvgPaintEngine to delete it, and the
// header only declares that class.
SvgPaintDevice::~SvgPaintDevice() = default;

QPaintEngine* SvgPaintDevice::paintEngine() const { return engine_.get(); }

// UTF-8 matches the encoding named in the XML declaration.
QByteArray SvgPaintDevice::Document() const { return engine_->Document().toUtf8(); }

int SvgPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmWidthMM:
      // Cut to whole millimetres: 800 pixels are 211.67 mm and give 211.
      return static_cast<int>(size_.width() * MILLIMETRES_PER_INCH / DOTS_PER_INCH);
    case PdmHeightMM:
      return static_cast<int>(size_.height() * MILLIMETRES_PER_INCH / DOTS_PER_INCH);
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return DOTS_PER_INCH;
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // A ratio of 1 in Qt's fixed-point scale, matching the plain ratio above.
      return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
  }
  return 0;
}

}  // namespace quarvel::ui
