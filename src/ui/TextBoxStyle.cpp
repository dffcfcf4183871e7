/*
 * Paints a line edit's panel and its bare frame directly from the option's rectangle and palette,
 * and hands the other primitives to the base style. No state is kept between calls.
 */
#include "ui/TextBoxStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <qdrawutil.h>

namespace quarvel::ui {

// A style of its own as the base: a proxy takes its base's ownership.
TextBoxStyle::TextBoxStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void TextBoxStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  if (element == PE_PanelLineEdit) {
    // The cast gives null for an option that is no frame option; the width is then 0, so the whole
    // rectangle is filled and no frame drawn.
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const int lineWidth = frame ? frame->lineWidth : 0;
    painter->fillRect(option->rect.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth),
                      option->palette.brush(QPalette::Base));
    // Half the frame's width, rounded up: 1 gives 1, 2 gives 1, 3 gives 2.
    if (lineWidth > 0) qDrawShadePanel(painter, option->rect, option->palette, true, lineWidth / 2 + lineWidth % 2);
    return;
  }
  if (element == PE_FrameLineEdit) {
    qDrawShadePanel(painter, option->rect, option->palette, true, 1);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace quarvel::ui
