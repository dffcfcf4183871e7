// The reference and every algorithm of the candidate table pass all twenty
// validation tests.
#include <gtest/gtest.h>

#include <vector>

#include "candidates/CandidateTable.h"
#include "harness/HarnessGlobals.h"
#include "harness/ValidationTestTable.h"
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
  EXPECT_EQ(fixture.LastRunningTest(), "Running Validate" + std::to_string(ValidationTestCount()));
  EXPECT_EQ(fixture.window.StatusText(), "Validate Completed");
}

// The four copies of a group are the same code (the placement test shows
// it), and the program's own Validate All run, tested end to end, validates
// all 81 entries: here the reference and copy _a of every group suffice.
std::vector<std::size_t> EntriesToValidate() {
  std::vector<std::size_t> indices{0};
  for (std::size_t index = 1; index < CandidateEntries().size(); index += COPIES_PER_GROUP) indices.push_back(index);
  return indices;
}

INSTANTIATE_TEST_SUITE_P(Entries, ValidationBatteryTest, ::testing::ValuesIn(EntriesToValidate()),
                         [](const auto& info) { return CandidateEntries()[info.param].name; });

}  // namespace
}  // namespace quarvel
