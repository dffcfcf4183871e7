// The progress bar keeps its position inside its range and draws a moving
// position at most every REDRAW_INTERVAL_MS, but at once when asked.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include "ui/ProgressIndicator.h"

namespace quarvel::ui {
namespace {

class ProgressIndicatorTest : public ::testing::Test {
 protected:
  // Declared before the indicator, which is constructed from it; members are built in this order
  // and destroyed in reverse.
  QProgressBar bar;
  ProgressIndicator progress{bar};
};

TEST_F(ProgressIndicatorTest, PositionStaysInsideTheRange) {
  // The largest int must be accepted as a maximum. It also leaves room to raise the minimum to 10
  // before the range is narrowed to 10 to 20.
  progress.SetMaximum(2147483647);
  progress.SetMinimum(10);
  progress.SetMaximum(20);
  const struct {
    int position;
    int expected;
    const char* why;
  } cases[] = {{15, 15, "inside"}, {5, 10, "below the minimum"}, {99, 20, "above the maximum"}};
  for (const auto& row : cases) {
    progress.SetPosition(row.position);
    EXPECT_EQ(progress.Position(), row.expected) << row.why;
  }
  // The position is 20 from the last case, so the new minimum lifts it to 30 along with the
  // maximum.
  progress.SetMinimum(30);
  EXPECT_EQ(progress.Maximum(), 30) << "a minimum above the maximum raises it";
  EXPECT_EQ(progress.Position(), 30);
  progress.SetMaximum(0);
  EXPECT_EQ(progress.Minimum(), 0) << "a maximum below the minimum lowers it";
  EXPECT_EQ(progress.Position(), 0);
}

TEST_F(ProgressIndicatorTest, MovesAreDrawnAtMostOncePerIntervalUnlessAskedNow) {
  progress.SetMaximum(1000);
  progress.SetPosition(1);
  // The forced drawing starts the interval that the unforced one below falls into.
  progress.Draw(true);
  EXPECT_EQ(bar.value(), 1);
  progress.SetPosition(2);
  progress.Draw(false);
  EXPECT_EQ(bar.value(), 1) << "drawn just before";
  progress.Draw(true);
  EXPECT_EQ(bar.value(), 2);
  progress.SetPosition(3);
  // The extra 5 ms put the next drawing clearly past the interval.
  QTest::qWait(ProgressIndicator::REDRAW_INTERVAL_MS + 5);
  progress.Draw(false);
  EXPECT_EQ(bar.value(), 3);
  EXPECT_EQ(bar.maximum(), 1000);
}

}  // namespace
}  // namespace quarvel::ui
