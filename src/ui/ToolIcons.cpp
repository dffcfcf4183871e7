#include "ui/ToolIcons.h"

#include <QFile>
#include <QStyle>

namespace quarvel::ui {
namespace {

// The printer picture Qt's print support carries for its own dialogs; the
// style offers none.
constexpr char QT_PRINTER_PICTURE[] = ":/qt-project.org/dialogs/qprintpreviewdialog/images/printer-24.png";

}  // namespace

QIcon SaveIcon(const QStyle& style) { return style.standardIcon(QStyle::SP_DialogSaveButton); }

QIcon PrintIcon(const QStyle& style) {
  if (QFile::exists(QT_PRINTER_PICTURE)) return QIcon(QT_PRINTER_PICTURE);
  return style.standardIcon(QStyle::SP_FileIcon);
}

QIcon CloseIcon(const QStyle& style) { return style.standardIcon(QStyle::SP_DialogCloseButton); }

}  // namespace quarvel::ui
