// Every entry of the candidate table, the reference included, passes all
// twenty validation tests.
#include <gtest/gtest.h>

#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "support/ValidationFixture.h"

namespace quarvel {
namespace {

class ValidationBatteryTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ValidationBatteryTest, PassesAllTwentyTests) {
  const TCandidateEntry& entry = CandidateEntries()[GetParam()];
  testing::ValidationFixture fixture(testing::CandidateRadioItems());
  fixture.window.SetRadioItemIndex(static_cast<int>(GetParam()));
  ASSERT_EQ(PosExFunction, entry.function);
  fixture.window.showErrorDialogChecked = true;

  fixture.form.ValidateButtonClick();

  EXPECT_EQ(fixture.window.report,
            std::vector<std::string>{testing::ValidationLine(entry.name, entry.function, "Passed")});
  for (const auto& box : fixture.window.messageBoxes) ADD_FAILURE() << box.text;
  EXPECT_EQ(fixture.LastRunningTest(), "Running Validate20");
  EXPECT_EQ(fixture.window.StatusText(), "Validate Completed");
}

INSTANTIATE_TEST_SUITE_P(Entries, ValidationBatteryTest,
                         ::testing::Range<std::size_t>(0, CandidateEntries().size()),
                         [](const auto& info) { return CandidateEntries()[info.param].name; });

}  // namespace
}  // namespace quarvel
