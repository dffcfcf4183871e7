/*
 * Checks NextTabStop with a table of text ends: the result is strictly right of the text, from the
 * listed stops first, then from multiples of 36.
 */
#include <gtest/gtest.h>

#include "ui/TabStops.h"

namespace quarvel::ui {
namespace {

TEST(TabStopsTest, AFieldStartsAtTheNextStopRightOfTheText) {
  const std::vector<int> stops = {90, 125, 170, 225};
  const struct {
    double x;
    double expected;
    const char* why;
  } cases[] = {
      {0, 90, "an empty first field"},
      {89.5, 90, "just before a stop"},
      {90, 125, "exactly on a stop moves on to the next"},
      {224, 225, "before the last stop"},
      {225, 252, "past the last stop: the next multiple of half an inch"},
      {252, 288, "on a multiple moves on by half an inch"},
  };
  // For 225, past every listed stop, 252 is 7 * 36.
  for (const auto& row : cases) EXPECT_DOUBLE_EQ(NextTabStop(row.x, stops), row.expected) << row.why;
  EXPECT_DOUBLE_EQ(NextTabStop(10, {}), 36) << "no stops at all";
}

}  // namespace
}  // namespace quarvel::ui
