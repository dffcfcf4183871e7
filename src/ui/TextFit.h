// Texts kept inside their controls: a text too wide for a text box in the
// form's font is set in the report's condensed face, at the largest size
// that fits. The controls keep their places and sizes.
#pragma once

#include <QFont>
#include <QString>

class QCheckBox;
class QLineEdit;

namespace quarvel::ui {

// The form's font when Text fits Width pixels in it; else the condensed
// face at the largest pixel size down to the smallest readable one (7) that
// fits, at each size first with its own letter spacing, then half a pixel
// tighter; else the condensed face at the smallest size, spaced tightly.
QFont FittingFont(const QString& text, int width);

// Pixels a text box and the check box give their text.
int TextWidthOf(const QLineEdit& edit);
int TextWidthOf(const QCheckBox& box);

// Sets the control's font for its current text.
void FitText(QLineEdit& edit);

}  // namespace quarvel::ui
