// Validation test 1: 43 hand-picked cases at the edges of the contract, each
// with the result the contract demands.
#include <string_view>

#include "harness/MainForm.h"
#include "harness/ValidationSweep.h"

namespace quarvel {
namespace {

using namespace std::string_view_literals;

struct TTestSetRow {
  std::string_view subStr;  // empty: the null handle
  std::string_view s;
  int32_t offset;
  int32_t correctResult;
};

// Embedded zero bytes are characters; the literals carry their lengths.
constexpr TTestSetRow TEST_SET_ROWS[] = {
    {"\0\0\1\b"sv, "\0\0\0\1\b\1"sv, 1, 2},  // 0: overlapping prefix of zero bytes
    {"ZZ", "AZBZZ", 1, 4},                    // 1: a partial match at 2 does not count
    {"ZZ", "ABZZ", 1, 3},
    {"ZZ", "ZZ", 1, 1},
    {"", "a", 2, 0},                          // 4: empty pattern
    {"", "", 1, 0},
    {"\0"sv, "ABCDE", 1, 0},                  // 6: the terminator is not part of S
    {"E\0"sv, "ABCDE", 1, 0},
    {"ZZ", "ZZ", 0, 0},                       // 8: offsets of 0 and below give 0
    {"D", "ABCD", 0, 0},
    {"", "", 0, 0},
    {"", "", -22, 0},
    {"", "abcdefghkip", -22, 0},
    {"kip", "abcdefghkip", -22, 0},
    {"", "b", 1, 0},                          // 14: one of the two empty
    {"a", "", 1, 0},
    {"\0"sv, "b", 1, 0},
    {"\0"sv, "b", 2, 0},
    {"a", "b", 1, 0},
    {"A", "A", 1, 1},
    {"", "", 1, 0},
    {"\0\0"sv, "\0\0"sv, 2, 0},               // 21: no room from offset 2
    {"B", "AB", 1, 2},                        // 22: matches at the end of the text
    {"C", "ABC", 1, 3},
    {"C", "ABCD", 1, 3},
    {"CD", "ABCD", 1, 3},
    {"CD", "ABCDE", 1, 3},
    {"A", "ABCDE", 1, 1},                     // 27: every position of "ABCDE" from 1, 2 and 3
    {"B", "ABCDE", 1, 2},
    {"C", "ABCDE", 1, 3},
    {"D", "ABCDE", 1, 4},
    {"E", "ABCDE", 1, 5},
    {"A", "ABCDE", 2, 0},
    {"B", "ABCDE", 2, 2},
    {"C", "ABCDE", 2, 3},
    {"D", "ABCDE", 2, 4},
    {"E", "ABCDE", 2, 5},
    {"A", "ABCDE", 3, 0},
    {"B", "ABCDE", 3, 0},
    {"C", "ABCDE", 3, 3},
    {"D", "ABCDE", 3, 4},
    {"E", "ABCDE", 3, 5},
    {"\0\0\0\0\1\b"sv, "\0\0\0\0\0\0\0\0\1\b\1"sv, 1, 5},  // 42: long zero prefix before the match
};

}  // namespace

void TMainForm::FillTestSetArray() {
  TestSetArray.clear();
  // Each non-empty text becomes the row's own heap copy (reference count 1).
  for (const TTestSetRow& row : TEST_SET_ROWS)
    TestSetArray.push_back({SharedString(row.subStr), SharedString(row.s), row.offset, row.correctResult});
}

bool TMainForm::Validate1() {
  constexpr int VALIDATENO = 1;
  BeginValidate(VALIDATENO);
  bool result = true;
  const int32_t last = static_cast<int32_t>(TestSetArray.size()) - 1;
  SetProgressRange(0, last);
  for (int32_t I = 0; I <= last; ++I) {
    window_.SetProgressPosition(I);
    window_.RepaintNow();
    const TTestSet& row = TestSetArray[static_cast<std::size_t>(I)];
    try {
      if (CallCandidate(row.SubStr.Handle(), row.S.Handle(), row.Offset) != row.CorrectResult) {
        ErrorTrap(VALIDATENO, row.SubStr.Handle(), row.S.Handle(), row.Offset);
        return false;
      }
    } catch (const platform::CandidateFault&) {
      ErrorTrap(VALIDATENO, row.SubStr.Handle(), row.S.Handle(), row.Offset);
      result = false;
    }
  }
  return result;
}

}  // namespace quarvel
