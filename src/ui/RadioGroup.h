// A captioned group of radio items laid out in columns, filled column by
// column with the height shared evenly among the rows. It keeps one selected
// index (-1 for none); a change of the index, by a click or from code, runs
// onIndexChanged once, and a click on the selected item runs nothing.
#pragma once

#include <QGroupBox>
#include <functional>
#include <string>
#include <vector>

class QRadioButton;
class QProxyStyle;

namespace quarvel::ui {

class RadioGroup : public QGroupBox {
 public:
  RadioGroup(const QString& caption, const std::vector<std::string>& items, int columns, QWidget* parent);

  int Count() const { return static_cast<int>(buttons_.size()); }
  std::string ItemText(int index) const;
  int ItemIndex() const { return index_; }
  // Clamps to -1..Count()-1; selecting an item runs onIndexChanged when the
  // index changes, -1 clears the selection without it.
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

  std::function<void()> onIndexChanged;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ItemToggled(int index, bool checked);
  void LayOutItems();

  std::vector<QRadioButton*> buttons_;
  std::vector<std::string> texts_;
  QProxyStyle* itemStyle_;
  int columns_;
  int index_ = -1;
};

}  // namespace quarvel::ui
