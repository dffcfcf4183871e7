/*
 * Finds the default printer and draws the report on it. PrintReportLines moves a baseline down the
 * page and opens a new page when a line would not fit; DrawLine places the fields of one line from
 * left to right. Drawing is in printer pixels and tab stops are in points, with pixelsPerPoint
 * converting between them.
 */
#include "ui/ReportPrinting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

#include "ui/Latin1Text.h"
#include "ui/TabStops.h"
#include "ui/WindowFonts.h"

namespace quarvel::ui {
namespace {

constexpr double PRINT_FONT_POINTS = 8.0;

// The report's face at the form's 8 points, sized for the printer.
QFont PrintFont() {
  QFont font = ReportFont();
  font.setPointSizeF(PRINT_FONT_POINTS);
  return font;
}

// Draws one line; every TAB moves on to the next tab stop.
void DrawLine(QPainter& painter, const QFontMetricsF& metrics, const std::string& line, double baseline,
              double pixelsPerPoint, const std::vector<int>& tabStopsInPoints) {
  double x = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    // An empty field between two TABs draws nothing, but its TAB still moves on.
    const QString field = FromBytes(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    painter.drawText(QPointF(x, baseline), field);
    if (tab == std::string::npos) return;
    x += metrics.horizontalAdvance(field);
    // At 10 pixels per point, a field ending at 330 lies at 33 points; with the next stop at 50
    // the next field starts at 500.
    x = NextTabStop(x / pixelsPerPoint, tabStopsInPoints) * pixelsPerPoint;
    start = tab + 1;
  }
}

}  // namespace

std::unique_ptr<QPrinter> DefaultPrinter() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void PrintReportLines(QPrinter& printer, const std::vector<std::string>& lines,
                      const std::vector<int>& tabStopsInPoints, const std::string& title) {
  printer.setDocName(FromBytes(title));
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("The printer cannot take the print job");
  painter.setFont(PrintFont());
  // Measured for the printer, whose pixels per point differ from the screen's.
  const QFontMetricsF metrics(painter.font(), &printer);
  const double pixelsPerPoint = printer.logicalDpiX() / POINTS_PER_INCH;
  const double pageHeight = printer.height();

  double baseline = metrics.ascent();
  for (const std::string& line : lines) {
    // The second condition lets the first line of a page print even if it is too tall; otherwise
    // it would cause an empty page.
    if (baseline + metrics.descent() > pageHeight && baseline > metrics.ascent()) {
      printer.newPage();
      baseline = metrics.ascent();
    }
    DrawLine(painter, metrics, line, baseline, pixelsPerPoint, tabStopsInPoints);
    baseline += metrics.lineSpacing();
  }
  painter.end();
  // Checked after end(), which finishes the job.
  if (printer.printerState() == QPrinter::Error) throw std::runtime_error("The report could not be printed");
}

}  // namespace quarvel::ui
