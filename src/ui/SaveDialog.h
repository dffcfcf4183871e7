// The modal save dialog of the report: Qt's own file dialog (the same on
// every desktop, and drivable in tests), asking before it overwrites a file.
#pragma once

#include <optional>
#include <string>

#include "harness/MainWindowInterface.h"

class QWidget;

namespace quarvel::ui {

inline constexpr char SAVE_DIALOG_NAME[] = "SaveDialog1";

// The chosen file name as the file system's bytes; nothing when cancelled.
std::optional<std::string> RunReportSaveDialog(QWidget* parent, const TSaveDialogRequest& request);

}  // namespace quarvel::ui
