#include "ui/charts/ChartExport.h"

#include <QBuffer>
#include <QChart>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <stdexcept>

#include "platform/FileContents.h"

namespace quarvel::ui {
namespace {

// Moves the chart's rectangle in the scene to the device's origin at the same scale, so the chart
// may lie anywhere in its scene. The painter ends when this returns, which completes an SVG
// document.
void Paint(QChart& chart, QPaintDevice& device) {
  QPainter painter(&device);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QRectF source = chart.sceneBoundingRect();
  chart.scene()->render(&painter, QRectF(QPointF(0, 0), source.size()), source);
}

// The generator gives the size in millimetres and Qt's own family names
// ("Sans Serif"): browsers get pixels and a generic family to fall back on.
QByteArray ForBrowsers(const QByteArray& svg, QSize size) {
  QString text = QString::fromUtf8(svg);
  static const QRegularExpression SIZE(R"(<svg width="[^"]*" height="[^"]*")");
  text.replace(SIZE, QStringLiteral(R"(<svg width="%1px" height="%2px")").arg(size.width()).arg(size.height()));
  text.replace(QStringLiteral(R"(font-family="Sans Serif")"),
               QStringLiteral(R"(font-family="DejaVu Sans, Arial, Helvetica, sans-serif")"));
  // Only a single family without a comma matches: "Arial" becomes "Arial, sans-serif", while the
  // list put in just above is left alone. The two replacements must therefore keep their order.
  static const QRegularExpression FAMILY(R"re(font-family="([^",]*)")re");
  text.replace(FAMILY, QStringLiteral(R"(font-family="\1, sans-serif")"));
  return text.toUtf8();
}

}  // namespace

std::optional<TImageFormat> ImageFormatOf(const QString& fileName) {
  if (fileName.endsWith(".png", Qt::CaseInsensitive)) return TImageFormat::Png;
  if (fileName.endsWith(".svg", Qt::CaseInsensitive)) return TImageFormat::Svg;
  return std::nullopt;
}

QByteArray RenderChart(QChart& chart, TImageFormat format) {
  // A chart changed a moment ago is laid out when events are next handled;
  // lay it out now.
  if (QGraphicsLayout* layout = chart.layout()) layout->activate();
  const QSize size = chart.sceneBoundingRect().size().toSize();
  if (format == TImageFormat::Svg) {
    QByteArray svg;
    QBuffer buffer(&svg);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle("PosEx Benchmark Results");
    // Text is as large as in the PNG image: both devices count as many
    // dots per inch (the generator's own default is fewer).
    generator.setResolution(QImage(1, 1, QImage::Format_ARGB32_Premultiplied).logicalDpiX());
    Paint(chart, generator);
    return ForBrowsers(svg, size);
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  Paint(chart, image);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw std::runtime_error("The chart could not be turned into a PNG image");
  return png;
}

void SaveChart(QChart& chart, const QString& fileName) {
  const std::optional<TImageFormat> format = ImageFormatOf(fileName);
  const std::string name = QFile::encodeName(fileName).toStdString();
  if (!format) throw std::runtime_error("A chart is saved as .png or .svg, not as \"" + name + "\"");
  // Rendering finishes before the file is touched, so a failure here leaves an existing file
  // alone.
  const QByteArray bytes = RenderChart(chart, *format);
  platform::ReplaceFileContents(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace quarvel::ui
