// Cases written into a shared slot and read back as the child reads them:
// every field survives, the handles this process asks its reference on are
// the counted strings of the case, and a record that is not one the writer
// makes is refused rather than read past.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "external/CaseSlots.h"

namespace quarvel::external {
namespace {

using fuzz::TEdge;
using fuzz::TFuzzCase;
using fuzz::TStringForm;
using fuzz::TStringPlacement;

TFuzzCase Case(std::string pattern, std::string text, int32_t Offset, TStringPlacement patternPlacement = {},
               TStringPlacement textPlacement = {}, bool samePointer = false) {
  TFuzzCase c;
  c.pattern = std::move(pattern);
  c.text = std::move(text);
  c.Offset = Offset;
  c.patternPlacement = patternPlacement;
  c.textPlacement = textPlacement;
  c.samePointer = samePointer;
  return c;
}

const TFuzzCase CASES[] = {
    Case("ab", "xxabyy", 1),
    Case("", "", 0),
    Case(std::string("\0\xff", 2), std::string(300, 'a'), INT32_MAX, {TEdge::BeforeGuard, 13, 0x61},
         {TEdge::TightBeforeGuard, 63, 0xff, TStringForm::Counted, 2}),
    Case("abc", "abc", 2, {}, {TEdge::AfterGuard, 5, 'c'}, true),
    Case("zz", "", -7, {TEdge::Inside, 0, 0, TStringForm::Null}, {TEdge::Inside, 1, 0, TStringForm::ZeroLengthField, 1}),
};

TEST(CaseSlots, EveryFieldReadsBackAndTheHandlesAreTheCountedStrings) {
  std::vector<char> slot(1 << 16);
  TSlotWriter writer(slot.data(), slot.size());
  std::vector<fuzz::TPlacedCase> handles;
  for (const TFuzzCase& c : CASES) {
    fuzz::TPlacedCase placed;
    ASSERT_TRUE(writer.Add(c, placed));
    handles.push_back(placed);
  }
  TSlotReader reader(slot.data(), writer.Bytes());
  for (std::size_t i = 0; i < std::size(CASES); ++i) {
    const TFuzzCase& c = CASES[i];
    SCOPED_TRACE(i);
    const fuzz::TCaseView view = reader.Next();
    EXPECT_EQ(view.pattern, c.pattern);
    EXPECT_EQ(view.text, c.text);
    EXPECT_EQ(view.Offset, c.Offset);
    EXPECT_EQ(view.samePointer, c.samePointer);
    EXPECT_EQ(view.textPlacement, c.textPlacement);
    if (!c.samePointer) {
      EXPECT_EQ(view.patternPlacement, c.patternPlacement);
    }

    const fuzz::TPlacedCase& placed = handles[i];
    if (c.samePointer) {
      EXPECT_EQ(placed.SubStr, placed.S);
    }
    for (const bool text : {true, false}) {
      const CountedString handle = text ? placed.S : placed.SubStr;
      // One pointer for both strings: the text's placement holds for both.
      const TStringPlacement& placement = text || c.samePointer ? c.textPlacement : c.patternPlacement;
      const std::string& chars = text ? c.text : c.pattern;
      if (placement.form == TStringForm::Null) {
        EXPECT_EQ(handle, nullptr);
        continue;
      }
      ASSERT_NE(handle, nullptr);
      EXPECT_EQ(LengthOf(handle), placement.form == TStringForm::ZeroLengthField ? 0 : static_cast<int32_t>(chars.size()));
      EXPECT_EQ(RefCountOf(handle), placement.refCount);
      EXPECT_EQ(std::memcmp(handle, chars.data(), chars.size()), 0);
      if (placement.form == TStringForm::Counted) {
        EXPECT_EQ(static_cast<unsigned char>(handle[chars.size()]), placement.terminator);
      }
    }
  }
}

TEST(CaseSlots, AFullSlotTakesNoMoreAndADamagedOneIsRefused) {
  std::vector<char> slot(256);
  TSlotWriter writer(slot.data(), slot.size());
  fuzz::TPlacedCase placed;
  ASSERT_TRUE(writer.Add(CASES[0], placed));
  const std::size_t used = writer.Bytes();
  EXPECT_FALSE(writer.Add(CASES[2], placed));  // 300 characters do not fit
  EXPECT_EQ(writer.Bytes(), used);

  TSlotReader cut(slot.data(), used - 1);
  EXPECT_THROW(cut.Next(), std::runtime_error);
  std::vector<char> damaged(slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(used));
  std::memset(damaged.data() + 8, 0x7f, 4);  // the pattern's length far past the slot
  TSlotReader reader(damaged.data(), damaged.size());
  EXPECT_THROW(reader.Next(), std::runtime_error);
}

}  // namespace
}  // namespace quarvel::external
