// The direct-search family's own edge cases, over every algorithm and copy:
// each length class of the word and unit verifications, matching at the first
// start position, after failed hits and after non-hits; the hand-over from
// the word loop to the unit loop; the start-position count at both ends of
// the 32-bit range. Refusals and the caller's registers on every exit are
// checked for every entry by the contract test.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/ContractChecker.h"
#include "support/FamilyEntries.h"

namespace quarvel {
namespace {

using namespace std::string_literals;
using testing::ContractCase;

const std::vector<ContractCase> MOX_CASES = {
    {"a", "abc", 1, 1, "L = 1 at the first start position"},
    {"a", "xyza", 1, 4, "L = 1 after non-hits, on the last byte"},
    {"a", "axya", 2, 4, "L = 1, a hit before Offset ignored"},
    {"ab", "abx", 1, 1, "L = 2 at the first start position"},
    {"ab", "aXaaab", 1, 5, "L = 2 after failed hits"},
    {"ab", "xyzab", 1, 4, "L = 2 after non-hits"},
    {"abc", "abcz", 1, 1, "L = 3 at the first start position"},
    {"abc", "abXaXcabc", 1, 7, "L = 3 after hits failing in the unit of bytes 2..3"},
    {"abc", "aXcabc", 1, 4, "L = 3, c read again after a failed unit"},
    {"abc", "xyzabc", 1, 4, "L = 3 after non-hits"},
    {"abcd", "abcdz", 1, 1, "L = 4 at the first start position"},
    {"abcd", "abcXaXcdabcd", 1, 9, "L = 4 after failed word compares"},
    {"abcd", "xyzabcd", 1, 4, "L = 4 after non-hits"},
    {"abcd", "abcXYabXdaXcdabcd", 1, 14, "L = 4, failed words, hand-over, then failed units"},
    {"abcde", "abcdez", 1, 1, "L = 5 at the first start position"},
    {"abcde", "abcdXaXcdeabcde", 1, 11, "L = 5 after hits failing in the last and first units"},
    {"abcde", "abcXeabcde", 1, 6, "L = 5, c read again after a failed unit"},
    {"abcde", "xyzabcde", 1, 4, "L = 5 after non-hits"},
    {"abcdef", "abcdefz", 1, 1, "L = 6 at the first start position"},
    {"abcdef", "abcdeXaXcdefabcdef", 1, 13, "L = 6 after hits failing in the last and first units"},
    {"abcdef", "abcdXfabcdef", 1, 7, "L = 6, c read again after a failed unit"},
    {"abcdef", "xyzabcdef", 1, 4, "L = 6 after non-hits"},
    {"abcdefgh", "abcdefghz", 1, 1, "L = 8 at the first start position"},
    {"abcdefgh", "abcdefgXaXcdefghabcdefgh", 1, 17, "L = 8 after hits failing in the last and first words"},
    {"abcdefgh", "abXdefghabcdefgh", 1, 9, "L = 8 after a hit failing on byte 3 of the first word"},
    {"abcdefgh", "abcdXfghabcdefgh", 1, 9, "L = 8, c read again after a failed word"},
    {"abcdefgh", "xyzabcdefgh", 1, 4, "L = 8 after non-hits"},
    {"abcdefgh", "xabcdefgXabcdefgh", 1, 10, "L = 8, hand-over first, then a failed unit compare"},

    {"abcd", "xxxxabc", 1, 0, "the last start position falls short by one byte"},
    {"abcd", "abcdabcd", 2, 5, "an occurrence before Offset is ignored"},
    {"abcd", "abcdabcd", 6, 0, "no start position left after Offset"},
    {"\xff\x80\xff", "\xff\x80\x7f\xff\x80\xff", 1, 4, "bytes with the high bit set"},
};

// An Offset near the largest 32-bit value with a SubStr longer than S: the
// start-position count must come out at or below 0, never wrap to a large
// positive count that would start a scan far outside S.
std::vector<ContractCase> LongPatternsAtLargeOffsets() {
  std::vector<ContractCase> cases;
  const std::string text = "abc";
  const std::string letters = "abcdefghijklmnop";
  for (std::size_t length = 1; length <= letters.size(); ++length)
    for (int32_t below = 0; below < 12; ++below)
      cases.push_back({letters.substr(0, length), text, INT32_MAX - below, 0,
                       "Offset near the largest 32-bit value"});
  return cases;
}

class MoxFamilyTest : public ::testing::TestWithParam<TCandidateEntry> {};

TEST_P(MoxFamilyTest, FindsEveryLengthClassAndHandOver) {
  for (const std::string& failure : testing::CheckCases(GetParam().function, MOX_CASES)) ADD_FAILURE() << failure;
}

TEST_P(MoxFamilyTest, CountDoesNotOverflowNearTheLargestOffset) {
  for (const std::string& failure : testing::CheckCases(GetParam().function, LongPatternsAtLargeOffsets()))
    ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Mox, MoxFamilyTest, ::testing::ValuesIn(testing::FamilyEntries(TCandidateFamily::Mox)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quarvel
