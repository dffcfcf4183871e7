// Every entry of the candidate table, the reference included, passes all
// twenty validation tests.
#include <gtest/gtest.h>

#include <vector>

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

// The checked build instruments the harness, not the candidates, and the
// four copies of a group are the same code: there the reference and copy _a
// of every group suffice, which keeps the sanitized run short.
std::vector<std::size_t> EntriesToValidate() {
  std::vector<std::size_t> indices;
  for (std::size_t index = 0; index < CandidateEntries().size(); ++index) {
#ifdef QUARVEL_CHECKED_BUILD
    if (index != 0 && (index - 1) % COPIES_PER_GROUP != 0) continue;
#endif
    indices.push_back(index);
  }
  return indices;
}

INSTANTIATE_TEST_SUITE_P(Entries, ValidationBatteryTest, ::testing::ValuesIn(EntriesToValidate()),
                         [](const auto& info) { return CandidateEntries()[info.param].name; });

}  // namespace
}  // namespace quarvel
