// The window's fonts. The form's font stands in for an 8-point sans serif of
// 11 pixels; the report and the radio items use a condensed face so that the
// longest candidate name fits its column and 41 rows fit the radio group.
#pragma once

#include <QFont>

namespace quarvel::ui {

QFont FormFont();
QFont ReportFont();
QFont RadioItemFont();
QFont ValidateAllButtonFont();

}  // namespace quarvel::ui
