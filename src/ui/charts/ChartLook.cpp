/*
 * Turns one number, the text height in pixels, into a chart's fonts, line widths and title
 * wrapping. LookForSize or LookOfFont picks the height, ApplyLook sets it on the title, legend and
 * axes, and SetChartTitle measures words in the same fonts. Axes have to be attached and the chart
 * sized before these calls, since they work on what the chart holds at that moment.
 */
#include "ui/charts/ChartLook.h"

#include <QAbstractAxis>
#include <QChart>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace quarvel::ui {
namespace {

// The size at which the text is DEFAULT_TEXT_PIXELS high.
constexpr qreal BASE_WIDTH = 1200, BASE_HEIGHT = 800;
constexpr qreal DEFAULT_TEXT_PIXELS = 12;
constexpr qreal TITLE_FACTOR = 1.25;
constexpr qreal AXIS_TITLE_FACTOR = 1.0;
constexpr qreal GRID_LINE_WIDTH = 1;
// The title's lines leave this much of the chart's width free, at 12-pixel
// text: the chart's margins and the title's own.
constexpr qreal TITLE_MARGIN = 120;

// Text broken between words into lines no wider than Width.
QStringList Wrapped(const QString& text, const QFontMetricsF& metrics, qreal width) {
  // A word wider than the width gets a line to itself, uncut. Text of blanks gives no lines.
  QStringList lines;
  QString line;
  for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
      lines.append(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines.append(line);
  return lines;
}

}  // namespace

QFont TChartLook::Font(qreal factor) const {
  QFont font;
  // Rounded to whole pixels: 12 with factor 1.25 gives 15. Qt takes no pixel size of 0 or less,
  // hence the floor of 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(textPixels * factor))));
  return font;
}

TChartLook LookForSize(QSizeF size) {
  // The tighter side decides: 2400 x 1200 gives min(2, 1.5) and so 18-pixel text, while 600 x 400
  // would give 6 and is raised to 11.
  const qreal ratio = std::min(size.width() / BASE_WIDTH, size.height() / BASE_HEIGHT);
  return {std::max(SMALLEST_TEXT_PIXELS, std::round(DEFAULT_TEXT_PIXELS * ratio))};
}

TChartLook LookOfFont(const QFont& font) {
  // QFontInfo gives pixels even for a font set in points, where QFont::pixelSize() is -1.
  return {std::max(SMALLEST_TEXT_PIXELS, static_cast<qreal>(QFontInfo(font).pixelSize()))};
}

void ApplyLook(QChart& chart, const TChartLook& look) {
  chart.setTitleFont(look.Font(TITLE_FACTOR));
  chart.legend()->setFont(look.Font());
  for (QAbstractAxis* axis : chart.axes()) {
    axis->setLabelsFont(look.Font());
    QFont title = look.Font(AXIS_TITLE_FACTOR);
    title.setBold(true);
    axis->setTitleFont(title);
    QPen grid = axis->gridLinePen();
    grid.setWidthF(GRID_LINE_WIDTH * look.Scale());
    axis->setGridLinePen(grid);
    QPen line = axis->linePen();
    line.setWidthF(GRID_LINE_WIDTH * look.Scale());
    axis->setLinePen(line);
  }
}

void LayOutNow(QChart& chart) {
  if (QGraphicsLayout* layout = chart.layout()) {
    // activate() does nothing on a layout that counts as up to date, so it is marked stale first.
    layout->invalidate();
    layout->activate();
  }
}

void SetChartTitle(QChart& chart, const TChartTitle& title, const TChartLook& look) {
  const qreal width = std::max<qreal>(1, chart.size().width() - TITLE_MARGIN * look.Scale());
  QFont bold = look.Font();
  bold.setBold(true);
  QStringList lines;
  // Wrapping comes before escaping: widths are measured on the text as shown, and no HTML entity
  // is counted as several letters.
  for (const QString& line : title.lines)
    for (const QString& part : Wrapped(line, QFontMetricsF(look.Font()), width)) lines.append(part.toHtmlEscaped());
  for (const QString& note : title.notes)
    for (const QString& part : Wrapped(note, QFontMetricsF(bold), width))
      lines.append("<b>" + part.toHtmlEscaped() + "</b>");
  QString html = title.heading.toHtmlEscaped();
  if (!lines.isEmpty())
    html += QStringLiteral("<br><span style=\"font-size:%1px\">").arg(look.Font().pixelSize()) + lines.join("<br>") +
            "</span>";
  chart.setTitle(html);
}

}  // namespace quarvel::ui
