/*
 * Asks for a file name in Qt's own modal dialog and returns it in the file system's encoding, or
 * nothing when the user cancels.
 */
#include "ui/SaveDialog.h"

#include <QFile>
#include <QFileDialog>

#include "ui/Latin1Text.h"

namespace quarvel::ui {

std::optional<std::string> RunReportSaveDialog(QWidget* parent, const TSaveDialogRequest& request) {
  QFileDialog dialog(parent);
  dialog.setObjectName(SAVE_DIALOG_NAME);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setSizeGripEnabled(true);
  // No default suffix: the name is taken as typed.
  dialog.setNameFilter(FromBytes(request.filter));
  // An empty folder leaves the dialog at its own starting directory.
  if (!request.initialFolder.empty()) dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(request.initialFolder)));
  dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(request.fileName)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Reverses decodeName; Latin-1 conversion could not carry every file name.
  return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

}  // namespace quarvel::ui
