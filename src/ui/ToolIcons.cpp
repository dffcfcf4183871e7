/*
 * Supplies the tool icons from the style, from a picture in Qt's resources, or by painting one
 * into a small pixmap. Nothing is cached, so each call builds its icon anew.
 */
#include "ui/ToolIcons.h"

#include <QFile>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>

namespace quarvel::ui {
namespace {

// The printer picture Qt's print support carries for its own dialogs; the
// style offers none.
constexpr char QT_PRINTER_PICTURE[] = ":/qt-project.org/dialogs/qprintpreviewdialog/images/printer-24.png";

}  // namespace

QIcon SaveIcon(const QStyle& style) { return style.standardIcon(QStyle::SP_DialogSaveButton); }

QIcon PrintIcon(const QStyle& style) {
  // The resource is there only when Qt's print support is linked in, hence the test and the
  // style's file icon as the fallback.
  if (QFile::exists(QT_PRINTER_PICTURE)) return QIcon(QT_PRINTER_PICTURE);
  return style.standardIcon(QStyle::SP_FileIcon);
}

QIcon CloseIcon(const QStyle& style) { return style.standardIcon(QStyle::SP_DialogCloseButton); }

QIcon ChartIcon(const QPalette& palette) {
  constexpr int SIZE = 16;
  struct TBar {
    int left, height;
  };
  constexpr TBar BARS[] = {{2, 8}, {6, 13}, {10, 5}};
  QPixmap picture(SIZE, SIZE);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  const QColor fill = palette.color(QPalette::Highlight);
  for (const TBar& bar : BARS) {
    // Bars stand on the bottom row: height 8 starts at 16 - 1 - 8 = 7 and fills rows 7 to 14,
    // leaving row 15 to the base line.
    painter.fillRect(bar.left, SIZE - 1 - bar.height, 4, bar.height, fill);
    painter.setPen(fill.darker(150));
    // A one-pixel pen outlines one pixel more than the given size, so 3 and height - 1 keep the
    // outline on the 4-pixel-wide bar.
    painter.drawRect(bar.left, SIZE - 1 - bar.height, 3, bar.height - 1);
  }
  painter.setPen(palette.color(QPalette::WindowText));
  painter.drawLine(0, SIZE - 1, SIZE - 1, SIZE - 1);
  return QIcon(picture);
}

}  // namespace quarvel::ui
