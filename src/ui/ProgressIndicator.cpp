/*
 * Keeps range and position as plain numbers; the setters change these alone, and Draw copies them
 * to the Qt bar.
 */
#include "ui/ProgressIndicator.h"

#include <QProgressBar>
#include <algorithm>

namespace quarvel::ui {

ProgressIndicator::ProgressIndicator(QProgressBar& bar) : bar_(bar) {
  Draw(true);
}

void ProgressIndicator::SetMinimum(int value) {
  minimum_ = value;
  // Raised before the clamp, which needs ordered bounds: 0..100 at 50 with minimum 120 becomes
  // 120..120 at 120.
  maximum_ = std::max(maximum_, value);
  position_ = std::clamp(position_, minimum_, maximum_);
}

void ProgressIndicator::SetMaximum(int value) {
  maximum_ = value;
  minimum_ = std::min(minimum_, value);
  position_ = std::clamp(position_, minimum_, maximum_);
}

void ProgressIndicator::SetPosition(int value) { position_ = std::clamp(value, minimum_, maximum_); }

void ProgressIndicator::Draw(bool now) {
  if (!now && sinceDrawn_.isValid() && sinceDrawn_.elapsed() < REDRAW_INTERVAL_MS) return;
  // Range first: the bar ignores a value outside it.
  if (bar_.minimum() != minimum_ || bar_.maximum() != maximum_) bar_.setRange(minimum_, maximum_);
  bar_.setValue(position_);
  sinceDrawn_.start();
}

}  // namespace quarvel::ui
