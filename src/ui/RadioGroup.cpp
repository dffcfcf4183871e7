#include "ui/RadioGroup.h"

#include <QProxyStyle>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

#include "ui/Latin1Text.h"
#include "ui/WindowFonts.h"

namespace quarvel::ui {
namespace {

// 41 rows share about 490 pixels: the indicator is drawn smaller than the
// style's so that it fits a row of the small item font.
constexpr int ITEM_INDICATOR_PIXELS = 9;
constexpr int INDICATOR_TEXT_SPACING = 3;
constexpr int ITEM_LEFT_MARGIN = 6;

class SmallIndicatorStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return ITEM_INDICATOR_PIXELS;
      case PM_RadioButtonLabelSpacing:
        return INDICATOR_TEXT_SPACING;
      default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }

  // The label rectangle of a row this low is shorter than the text with its
  // descent; drawing unclipped keeps the underscores of the names visible.
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                    const QString& text, QPalette::ColorRole textRole) const override {
    QProxyStyle::drawItemText(painter, rect, flags | Qt::TextDontClip, palette, enabled, text, textRole);
  }
};

}  // namespace

RadioGroup::RadioGroup(const QString& caption, const std::vector<std::string>& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), texts_(items), itemStyle_(new SmallIndicatorStyle), columns_(columns) {
  const QFont itemFont = RadioItemFont();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(FromBytes(items[i]), this);
    button->setObjectName(FromBytes(items[i]));
    button->setStyle(itemStyle_);
    button->setFont(itemFont);
    const int index = static_cast<int>(i);
    connect(button, &QRadioButton::toggled, this, [this, index](bool checked) { ItemToggled(index, checked); });
    buttons_.push_back(button);
  }
  // Owned by the group and, as its last child, deleted after the items.
  itemStyle_->setParent(this);
  LayOutItems();
}

std::string RadioGroup::ItemText(int index) const { return texts_.at(static_cast<std::size_t>(index)); }

void RadioGroup::SetItemIndex(int index) {
  index = std::clamp(index, -1, Count() - 1);
  if (index == index_) return;
  if (index >= 0) {
    // The toggle of the new item records the index and runs the handler.
    buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    return;
  }
  // Radio items refuse to be unchecked while they are exclusive.
  QRadioButton* selected = buttons_[static_cast<std::size_t>(index_)];
  selected->setAutoExclusive(false);
  selected->setChecked(false);
  selected->setAutoExclusive(true);
  index_ = -1;
}

void RadioGroup::ItemToggled(int index, bool checked) {
  if (!checked || index == index_) return;
  index_ = index;
  if (onIndexChanged) onIndexChanged();
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  LayOutItems();
}

void RadioGroup::LayOutItems() {
  if (buttons_.empty()) return;
  const int count = Count();
  const int rows = (count + columns_ - 1) / columns_;
  const QRect area = contentsRect();
  const int columnWidth = area.width() / columns_;
  for (int i = 0; i < count; ++i) {
    const int column = i / rows;
    const int row = i % rows;
    const int top = area.top() + row * area.height() / rows;
    const int bottom = area.top() + (row + 1) * area.height() / rows;
    buttons_[static_cast<std::size_t>(i)]->setGeometry(area.left() + ITEM_LEFT_MARGIN + column * columnWidth, top,
                                                      columnWidth - ITEM_LEFT_MARGIN, bottom - top);
  }
}

}  // namespace quarvel::ui
