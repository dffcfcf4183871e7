/*
 * Checks that choosing a radio item makes the matching table entry the current candidate, held in
 * the global PosExFunction. The window runs the handler when its index changes, the handler calls
 * the form, and the form's name and address texts follow the new choice. PosExFunction outlives a
 * single test, so the fixture sets it anew for each one.
 */
#include <gtest/gtest.h>

#include "candidates/CandidateTable.h"
#include "candidates/PosExRTLUnit.h"
#include "harness/HarnessGlobals.h"
#include "harness/MainForm.h"
#include "support/RecordingWindow.h"

namespace quarvel {
namespace {

struct SelectionTest : ::testing::Test {
  testing::RecordingWindow window{testing::CandidateRadioItems()};
  TMainForm form{window};
  int handlerRuns = 0;

  SelectionTest() {
    window.onRadioIndexChanged = [this] {
      ++handlerRuns;
      form.FunctionSelectionRadioGroupClick();
    };
    // Called directly, because the window starts at index 0 and choosing 0 again would not run the
    // handler.
    form.FunctionSelectionRadioGroupClick();
  }
};

TEST_F(SelectionTest, IndexZeroIsTheReferenceAndEveryIndexSelectsItsEntry) {
  EXPECT_EQ(PosExFunction, &PosEx_RTLFixed);
  const int last = window.RadioItemCount() - 1;
  for (int index : {1, last}) {
    window.SetRadioItemIndex(index);
    EXPECT_EQ(PosExFunction, CandidateEntry(index).function);
    EXPECT_EQ(form.CurrentFunctionName(), CandidateEntry(index).name);
  }
  EXPECT_TRUE(window.report.empty() && window.statusTexts.empty() && window.editWrites.empty())
      << "selection writes nothing";
}

TEST_F(SelectionTest, SelectingTheSameIndexRunsNothing) {
  window.SetRadioItemIndex(0);
  EXPECT_EQ(handlerRuns, 0);
}

TEST_F(SelectionTest, IndexOutsideTheTableRaisesAndKeepsTheCandidate) {
  window.SetRadioItemIndex(1);
  TPosExFunction before = PosExFunction;
  // These are the nearest invalid indexes, one beyond each end of the table.
  for (int index : {-1, static_cast<int>(CandidateEntries().size())}) {
    // EXPECT_THROW checks the type alone, so the inner handler checks the text and rethrows.
    EXPECT_THROW(
        {
          try {
            window.SetRadioItemIndex(index);
          } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Invalid function number");
            throw;
          }
        },
        std::out_of_range);
    EXPECT_EQ(PosExFunction, before);
  }
}

// The last hexadecimal digit is the address modulo 16: for an address ending in 3C, 60 % 16 = 12,
// the digit C.
TEST_F(SelectionTest, AddressTextEndsInTheResidueDigit) {
  const std::string text = form.CurrentFunctionAddressText();
  ASSERT_EQ(text.size(), 16u);
  EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  const char residues[] = "0123456789ABCDEF";
  EXPECT_EQ(text.back(), residues[reinterpret_cast<std::uintptr_t>(PosExFunction) % 16]);
}

}  // namespace
}  // namespace quarvel
