// The pictures of the tool buttons and of the close button, taken from Qt's
// own icons.
#pragma once

#include <QIcon>

class QStyle;

namespace quarvel::ui {

QIcon SaveIcon(const QStyle& style);
QIcon PrintIcon(const QStyle& style);
QIcon CloseIcon(const QStyle& style);

}  // namespace quarvel::ui
