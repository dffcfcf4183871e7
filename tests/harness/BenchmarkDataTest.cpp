// The benchmark table holds the 86 pairs byte for byte: lengths, the results
// the contract gives at the timed offsets, the built strings and the bytes
// above 0x7F.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "candidates/PosExRTLUnit.h"
#include "harness/BenchmarkData.h"
#include "harness/HarnessShutdown.h"
#include "harness/ValidationGlobals.h"
#include "support/ValidationFixture.h"

namespace quarvel {
namespace {

// A row holds the index into both arrays, the two lengths and the expected answers. Positions
// count from 1, and 0 means not found. Results are compared as whole vectors, so a row needs four
// of them below entry 43 and seven from there on.
struct ExpectedPair {
  int entry;
  int32_t patternLength, textLength;
  std::vector<int32_t> results;  // at offsets 1, 2, 3, 4 (first half) or 1, 2, 3, 4, 5, 7, 11
};

// Row 54 shows how to read the numbers: a 3-byte pattern in an 11-byte text matches at 7, so
// offsets 1 to 7 give 7, while offset 11 lies past 9, the last place where 3 bytes still fit, and
// gives 0. In row 77 the pattern occurs at 1, 10 and 19, so the answer moves on as the offset
// passes each match.
const ExpectedPair EXPECTED[] = {
    {0, 0, 0, {0, 0, 0, 0}},
    {1, 0, 1, {0, 0, 0, 0}},
    {2, 1, 0, {0, 0, 0, 0}},
    {3, 1, 1, {0, 0, 0, 0}},
    {4, 1, 2, {2, 2, 0, 0}},
    {5, 2, 2, {1, 0, 0, 0}},
    {6, 1, 2, {0, 0, 0, 0}},
    {7, 1, 3, {0, 0, 0, 0}},
    {8, 1, 3, {3, 3, 3, 0}},
    {9, 1, 5, {0, 0, 0, 0}},
    {10, 1, 5, {5, 5, 5, 5}},
    {11, 2, 5, {4, 4, 4, 4}},
    {12, 1, 6, {0, 0, 0, 0}},
    {13, 3, 6, {4, 4, 4, 4}},
    {14, 3, 7, {4, 4, 4, 4}},
    {15, 1, 6, {6, 6, 6, 6}},
    {16, 1, 10, {6, 6, 6, 6}},
    {17, 1, 7, {0, 0, 0, 0}},
    {18, 1, 7, {7, 7, 7, 7}},
    {19, 2, 4, {0, 0, 0, 0}},
    {20, 2, 5, {4, 4, 4, 4}},
    {21, 7, 7, {1, 0, 0, 0}},
    {22, 8, 8, {1, 0, 0, 0}},
    {23, 9, 9, {1, 0, 0, 0}},
    {24, 10, 10, {1, 0, 0, 0}},
    {25, 11, 11, {1, 0, 0, 0}},
    {26, 12, 12, {1, 0, 0, 0}},
    {27, 13, 13, {1, 0, 0, 0}},
    {28, 12, 13, {1, 0, 0, 0}},
    {29, 11, 13, {2, 2, 0, 0}},
    {30, 10, 13, {2, 2, 0, 0}},
    {31, 9, 13, {3, 3, 3, 0}},
    {32, 8, 13, {3, 3, 3, 0}},
    {33, 7, 13, {4, 4, 4, 4}},
    {34, 6, 13, {4, 4, 4, 4}},
    {35, 5, 13, {5, 5, 5, 5}},
    {36, 4, 13, {5, 5, 5, 5}},
    {37, 3, 4, {2, 2, 0, 0}},
    {38, 3, 5, {0, 0, 0, 0}},
    {39, 3, 13, {11, 11, 11, 11}},
    {40, 3, 14, {0, 0, 0, 0}},
    {41, 2, 15, {11, 11, 11, 11}},
    {42, 2, 15, {0, 0, 0, 0}},
    {43, 1, 7, {1, 0, 0, 0, 0, 0, 0}},
    {44, 1, 7, {2, 2, 0, 0, 0, 0, 0}},
    {45, 1, 7, {5, 5, 5, 5, 5, 0, 0}},
    {46, 1, 7, {6, 6, 6, 6, 6, 0, 0}},
    {47, 2, 12, {11, 11, 11, 11, 11, 11, 11}},
    {48, 2, 7, {1, 0, 0, 0, 0, 0, 0}},
    {49, 2, 7, {2, 2, 0, 0, 0, 0, 0}},
    {50, 2, 38, {17, 17, 17, 17, 17, 17, 17}},
    {51, 3, 7, {5, 5, 5, 5, 5, 0, 0}},
    {52, 9, 38, {21, 21, 21, 21, 21, 21, 21}},
    {53, 7, 34, {19, 19, 19, 19, 19, 19, 19}},
    {54, 3, 11, {7, 7, 7, 7, 7, 7, 0}},
    {55, 3, 5, {0, 0, 0, 0, 0, 0, 0}},
    {56, 3, 7, {5, 5, 5, 5, 5, 0, 0}},
    {57, 3, 16, {14, 14, 14, 14, 14, 14, 14}},
    {58, 6, 18, {7, 7, 7, 7, 7, 7, 0}},
    {59, 1, 20, {0, 0, 0, 0, 0, 0, 0}},
    {60, 3, 11, {5, 5, 5, 5, 5, 0, 0}},
    {61, 2, 24, {0, 0, 0, 0, 0, 0, 0}},
    {62, 2, 26, {25, 25, 25, 25, 25, 25, 25}},
    {63, 3, 24, {20, 20, 20, 20, 20, 20, 20}},
    {64, 15, 41, {0, 0, 0, 0, 0, 0, 0}},
    {65, 8, 43, {36, 36, 36, 36, 36, 36, 36}},
    {66, 6, 46, {0, 0, 0, 0, 0, 0, 0}},
    {67, 7, 49, {25, 25, 25, 25, 25, 25, 25}},
    {68, 9, 73, {0, 0, 0, 0, 0, 0, 0}},
    {69, 4, 86, {0, 0, 0, 0, 0, 0, 0}},
    {70, 8, 177, {170, 170, 170, 170, 170, 170, 170}},
    {71, 112, 112, {1, 0, 0, 0, 0, 0, 0}},
    {72, 112, 113, {2, 2, 0, 0, 0, 0, 0}},
    {73, 225, 227, {0, 0, 0, 0, 0, 0, 0}},
    {74, 3, 243, {0, 0, 0, 0, 0, 0, 0}},
    {75, 7, 255, {249, 249, 249, 249, 249, 249, 249}},
    {76, 10, 253, {244, 244, 244, 244, 244, 244, 244}},
    {77, 47, 253, {1, 10, 10, 10, 10, 10, 19}},
    {78, 26, 153, {128, 128, 128, 128, 128, 128, 128}},
    {79, 9, 2304, {2296, 2296, 2296, 2296, 2296, 2296, 2296}},
    {80, 513, 2304, {1786, 1786, 1786, 1786, 1786, 1786, 1786}},
    {81, 2, 78, {0, 0, 0, 0, 0, 0, 0}},
    {82, 83, 83, {1, 0, 0, 0, 0, 0, 0}},
    {83, 1, 83, {83, 83, 83, 83, 83, 83, 83}},
    {84, 6, 86, {81, 81, 81, 81, 81, 81, 81}},
    {85, 10, 103, {77, 77, 77, 77, 77, 77, 77}},
};

// The offsets at which the benchmark times each half.
const std::vector<int32_t> FIRST_HALF_OFFSETS = {1, 2, 3, 4};
const std::vector<int32_t> SECOND_HALF_OFFSETS = {1, 2, 3, 4, 5, 7, 11};

struct BenchmarkDataTest : ::testing::Test {
  // gtest constructs the test object anew for each test, so every body starts with its own
  // fixture.
  testing::ValidationFixture fixture{{"PosEx_RTLFixed"}};
};

TEST_F(BenchmarkDataTest, BothArraysHold86EntriesInTwoHalvesOf43) {
  EXPECT_EQ(SubStrArray.size(), 86u);
  EXPECT_EQ(StringArray.size(), 86u);
  EXPECT_EQ(SubStrArray.size() / 2, 43u);
}

TEST_F(BenchmarkDataTest, LengthsAndResultsAtTheTimedOffsets) {
  // This has to stop the test, because a shorter array would let the indexing in the loop run past
  // its end.
  ASSERT_EQ(SubStrArray.size(), std::size(EXPECTED));
  for (const ExpectedPair& pair : EXPECTED) {
    SCOPED_TRACE("entry " + std::to_string(pair.entry));
    const SharedString& pattern = SubStrArray[pair.entry];
    const SharedString& text = StringArray[pair.entry];
    EXPECT_EQ(pattern.Length(), pair.patternLength);
    EXPECT_EQ(text.Length(), pair.textLength);
    const std::vector<int32_t>& offsets = pair.entry < 43 ? FIRST_HALF_OFFSETS : SECOND_HALF_OFFSETS;
    std::vector<int32_t> results;
    // The raw handles go in, so entries 0 to 2 reach the candidate with a null pattern, a null
    // text or both, and it must answer 0 for them.
    for (int32_t offset : offsets) results.push_back(PosEx_RTLFixed(pattern.Handle(), text.Handle(), offset));
    EXPECT_EQ(results, pair.results);
  }
}

TEST_F(BenchmarkDataTest, ConstantsEverywhereButTheThreeLadderStrings) {
  for (std::size_t entry = 0; entry < SubStrArray.size(); ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    // Pointers to the array elements are needed here, because the check for a built string below
    // compares addresses.
    for (const SharedString* string : {&SubStrArray[entry], &StringArray[entry]}) {
      if (string->Handle() == nullptr) continue;
      // Three strings are built at run time and have one owner: the text of entry 79 and both
      // strings of entry 80. The pattern of entry 79 is a constant, which is why that entry is
      // matched by address and not by number. Constants carry the count -1.
      const bool built = (string == &StringArray[79]) || entry == 80;
      EXPECT_EQ(string->RefCount(), built ? 1 : -1);
      EXPECT_EQ(string->Handle()[string->Length()], '\0');
      EXPECT_EQ(string->View().find('\0'), std::string_view::npos) << "no entry holds a zero byte";
    }
  }
  // The loop skips null handles, so the four empty strings are pinned down here.
  EXPECT_EQ(SubStrArray[0].Handle(), nullptr);
  EXPECT_EQ(StringArray[0].Handle(), nullptr);
  EXPECT_EQ(SubStrArray[1].Handle(), nullptr);
  EXPECT_EQ(StringArray[2].Handle(), nullptr);
}

TEST_F(BenchmarkDataTest, NoPatternIsTheSameObjectAsAnyText) {
  for (const SharedString& pattern : SubStrArray)
    for (const SharedString& text : StringArray)
      if (pattern.Handle() != nullptr) {
        // Identity is compared, not content: entry 71 has equal bytes in pattern and text, yet
        // they must be two objects. Null patterns are left out because an empty pattern and an
        // empty text share the null handle.
        EXPECT_NE(pattern.Handle(), text.Handle());
      }
}

// The text is nine ladders of 255 bytes and a 9-byte tail, 9 * 255 + 9 = 2304. With no X in a
// ladder, the pattern of entry 79 can first match in the tail, at 2295 + 1 = 2296, the result in
// the table.
TEST_F(BenchmarkDataTest, TheLadderStringsHoldEveryByteButX) {
  const std::string_view text = StringArray[79].View();
  const std::string_view ladder = text.substr(0, 255);
  // Byte k has the value k, starting at 1 so that no zero byte occurs. At 88, the code of X, a
  // second W stands instead. The cast matters where char is signed, since bytes from 128 up would
  // compare as negative numbers.
  for (int k = 1; k <= 255; ++k)
    EXPECT_EQ(static_cast<unsigned char>(ladder[k - 1]), k == 88 ? 0x57 : k) << "byte " << k;
  std::string nineLadders;
  for (int copy = 0; copy < 9; ++copy) nineLadders += ladder;
  EXPECT_EQ(text, nineLadders + "XYZWQABGH");
  EXPECT_EQ(StringArray[80].View(), text);
  EXPECT_NE(StringArray[80].Handle(), StringArray[79].Handle()) << "each built text is its own string";
  // Two ladders and XYZ make 2 * 255 + 3 = 513 bytes. They match only where the tail follows, so
  // the match starts after seven ladders, at 7 * 255 + 1 = 1786.
  EXPECT_EQ(SubStrArray[80].View(), std::string(ladder) + std::string(ladder) + "XYZ");
  EXPECT_EQ(SubStrArray[79].View(), "XYZWQABGH");
}

TEST_F(BenchmarkDataTest, BytesAboveTheAsciiRange) {
  const std::string_view text68 = StringArray[68].View();
  const std::pair<std::size_t, unsigned char> high68[] = {{23, 0xA4}, {34, 0xA8}, {45, 0xA3}, {47, 0xBD}, {48, 0xA7}};
  for (auto [index, byte] : high68) EXPECT_EQ(static_cast<unsigned char>(text68[index]), byte) << index;
  EXPECT_EQ(text68.substr(0, 23), "ABCDEFGHIJQRSLPYTESD!\"#");
  // The indexes count from 0, so this tail of 24 bytes ends the 73-byte text exactly.
  EXPECT_EQ(text68.substr(49), "abcdefghijklmnopqrst+uvw");

  const std::string_view text78 = StringArray[78].View();
  const std::pair<std::size_t, unsigned char> high78[] = {{26, 0xE6}, {54, 0xA4}, {56, 0xA4}};
  for (auto [index, byte] : high78) EXPECT_EQ(static_cast<unsigned char>(text78[index]), byte) << index;
  EXPECT_EQ(text78.substr(57, 25), "YVJVFHS#DSWERFHJOUYFDEQA\"");
}

TEST_F(BenchmarkDataTest, Text70IsText69WithTheInsertAfterItsSixthByte) {
  const std::string text69(StringArray[69].View());
  const std::string insert =
      "GDRtyr5413276in9pn  GFYFYt tr6544221YFHTTTTTTTTDDDWWWWfkjcsefkwhn,mnfvgnhgbjrcsfhbvajfWorld";
  // Guards the literal against a slip in editing: the 86 bytes of text 69 and these 91 make the
  // 177 of text 70.
  ASSERT_EQ(insert.size(), 91u);
  EXPECT_EQ(StringArray[70].View(), text69.substr(0, 6) + insert + text69.substr(6));
}

TEST_F(BenchmarkDataTest, TheMailSentence) {
  const std::string mail(SubStrArray[71].View());
  EXPECT_EQ(mail.size(), 112u);
  EXPECT_TRUE(mail.starts_with("The contents of this email") && mail.ends_with("shared with others"));
  EXPECT_EQ(StringArray[71].View(), mail);
  EXPECT_EQ(StringArray[72].View(), "X" + mail);
  EXPECT_EQ(SubStrArray[73].View(), mail + " " + mail);
  // Pattern 73 is nearly found at 2: the first sentence and the space agree, but then the text has
  // an X where the pattern goes on with T. This late mismatch is why the table expects 0 for 225
  // bytes in 227.
  EXPECT_EQ(StringArray[73].View(), "X" + mail + " X" + mail);
}

TEST_F(BenchmarkDataTest, ShutdownReleasesTheArraysAndTheGlobalStrings) {
  ASSERT_TRUE(fixture.form.Validate11());
  // Without a filled string before the release, the null check on GlobalStr afterwards would prove
  // nothing.
  ASSERT_NE(GlobalStr.Handle(), nullptr);
  ReleaseHarnessGlobals();
  EXPECT_TRUE(SubStrArray.empty());
  EXPECT_TRUE(StringArray.empty());
  EXPECT_EQ(GlobalStr.Handle(), nullptr);
  EXPECT_EQ(SubGlobal.Handle(), nullptr);
  EXPECT_EQ(SGlobal.Handle(), nullptr);
}

}  // namespace
}  // namespace quarvel
