// The progress bar of the validation tests. It keeps range and position as
// a progress control does (the position always inside the range) and draws
// a new position at most every REDRAW_INTERVAL_MS while a test loop runs: a
// Qt progress bar redraws at once on every change, and a validation moves it
// thousands of times a second, more than a screen can show.
#pragma once

#include <QElapsedTimer>

class QProgressBar;

namespace quarvel::ui {

class ProgressIndicator {
 public:
  static constexpr int REDRAW_INTERVAL_MS = 15;

  explicit ProgressIndicator(QProgressBar& bar);

  // Like the bar: a minimum above the maximum raises the maximum, a maximum
  // below the minimum lowers the minimum; the position follows into range.
  void SetMinimum(int value);
  void SetMaximum(int value);
  void SetPosition(int value);

  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }

  // Draws the current state when the last drawing lies REDRAW_INTERVAL_MS
  // back, or at once when Now is set.
  void Draw(bool now);

 private:
  QProgressBar& bar_;
  QElapsedTimer sinceDrawn_;
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
};

}  // namespace quarvel::ui
