// The pictures of the tool buttons and of the close button, taken from Qt's
// own icons.
#pragma once

#include <QIcon>

class QStyle;

namespace quarvel::ui {

QIcon SaveIcon(const QStyle& style);
QIcon PrintIcon(const QStyle& style);
QIcon CloseIcon(const QStyle& style);
// Three bars of a bar chart, drawn in the palette's highlight colour.
QIcon ChartIcon(const QPalette& palette);

}  // namespace quarvel::ui
