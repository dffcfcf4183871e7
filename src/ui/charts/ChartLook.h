// How large a chart draws its text and strokes. The window draws at the
// size of its own font; an image drawn for a file scales with its size, so
// that a large image is no small chart in a wide margin.
#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace quarvel::ui {

struct TChartLook {
  qreal textPixels = 12;  // the height of the labels' font, in pixels
  // Strokes and gaps grow with the text: 1 at 12-pixel text.
  qreal Scale() const { return textPixels / 12; }
  QFont Font(qreal factor = 1) const;  // the labels' font, its pixel size times Factor
};

// An image of Size: 12-pixel text at 1200 x 800 and above in proportion to
// the smaller of the two ratios, never below SMALLEST_TEXT_PIXELS.
inline constexpr qreal SMALLEST_TEXT_PIXELS = 11;
TChartLook LookForSize(QSizeF size);

// The window's: the pixel height of its font.
TChartLook LookOfFont(const QFont& font);

// Sets the fonts of Chart's title and legend and of all its axes.
void ApplyLook(QChart& chart, const TChartLook& look);

// Lays the chart's axes and title out now rather than when events are next
// handled.
void LayOutNow(QChart& chart);

// A chart's title: a heading and lines of plain text below it, notes in
// bold after them.
struct TChartTitle {
  QString heading;
  QStringList lines;
  QStringList notes;
};

// Sets the title, each line broken between words where it would pass the
// chart's width, so that no line is cut short.
void SetChartTitle(QChart& chart, const TChartTitle& title, const TChartLook& look);

}  // namespace quarvel::ui
