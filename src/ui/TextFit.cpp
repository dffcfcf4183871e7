#include "ui/TextFit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHash>
#include <QLineEdit>
#include <QPair>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

#include "ui/WindowFonts.h"

namespace quarvel::ui {
namespace {

constexpr int SMALLEST_PIXELS = 7;
// Tighter letter spacing, in pixels, tried at each size before a smaller one.
constexpr qreal TIGHT_SPACING = -0.5;
// A text box draws its text this far inside its contents on either side,
// and its cursor takes one more pixel.
constexpr int LINE_EDIT_MARGIN = 2;
constexpr int CURSOR_WIDTH = 1;
constexpr qsizetype FITTED_TEXTS_KEPT = 4096;

bool Fits(const QFont& font, const QString& text, int width) {
  return QFontMetrics(font).horizontalAdvance(text) <= width;
}

QFont MeasuredFittingFont(const QString& text, int width) {
  const QFont form = FormFont();
  if (Fits(form, text, width)) return form;
  QFont condensed = ReportFont();
  for (int pixels = condensed.pixelSize(); pixels >= SMALLEST_PIXELS; --pixels)
    for (qreal spacing : {0.0, TIGHT_SPACING}) {
      condensed.setPixelSize(pixels);
      condensed.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
      if (Fits(condensed, text, width)) return condensed;
    }
  return condensed;
}

}  // namespace

QFont FittingFont(const QString& text, int width) {
  // The boxes show the same few names again and again: each is measured once.
  static QHash<QPair<QString, int>, QFont> fitted;
  const QPair<QString, int> key(text, width);
  if (const auto found = fitted.constFind(key); found != fitted.cend()) return *found;
  const QFont font = MeasuredFittingFont(text, width);
  if (fitted.size() < FITTED_TEXTS_KEPT) fitted.insert(key, font);
  return font;
}

int TextWidthOf(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  option.state |= QStyle::State_Sunken;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  return contents.width() - margins.left() - margins.right() - 2 * LINE_EDIT_MARGIN - CURSOR_WIDTH;
}

int TextWidthOf(const QCheckBox& box) {
  QStyleOptionButton option;
  option.initFrom(&box);
  option.rect = box.rect();
  option.text = box.text();
  return box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).width();
}

void FitText(QLineEdit& edit) {
  const QFont font = FittingFont(edit.text(), TextWidthOf(edit));
  if (font != edit.font()) edit.setFont(font);
}


}  // namespace quarvel::ui
