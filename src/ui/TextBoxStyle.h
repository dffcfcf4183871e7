// The look of the window's text boxes: a flat fill in the box's base
// colour inside a plain sunken frame, as the desktop the window is described
// for draws them. Everything else, the boxes' geometry included, comes from
// the application's style. The spread displays repaint their boxes at every
// new maximum, so a box must be cheap to draw: the application style's
// anti-aliased rounded frame costs ten times as much.
#pragma once

#include <QProxyStyle>

namespace quarvel::ui {

class TextBoxStyle final : public QProxyStyle {
 public:
  TextBoxStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace quarvel::ui
