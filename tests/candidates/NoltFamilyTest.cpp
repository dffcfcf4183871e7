// The forward-scan family's own edge cases, over every algorithm and copy: a
// hit beyond the last start position, the scan bound kept across failed
// verifications, matches that end on byte N, a pattern whose last character
// is the zero byte, bytes 0 and 255 as ordinary characters, one string
// object passed as both arguments, and inputs refused before a character of
// either string is read.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "candidates/SharedString.h"
#include "platform/FaultGuard.h"
#include "support/ContractChecker.h"
#include "support/FamilyEntries.h"

namespace quarvel {
namespace {

using namespace std::string_literals;
using testing::ContractCase;

const std::vector<ContractCase> NOLT_CASES = {
    {"ab", "aXaXaXab", 1, 7, "failed verifications, then a match at the last start position"},
    {"abc", "abXxxxxxxxxabc", 1, 12, "the scan bound survives a failed verification"},
    {"aab", "aaaaaab", 1, 5, "c survives repeated failed verifications"},

    {"d", "abcd", 2, 4, "one character on byte N"},
    {"d", "abcd", 3, 4, "one character on byte N"},
    {"a", "abcd", 2, 0, "one character, occurrence before Offset"},
    {"\0"s, "ABC", 1, 0, "a zero byte is not found in the terminator"},

    {"\xff", "\0\xff"s, 1, 2, "byte 255 in S after byte 0"},
    {"\0"s, "\xff\0"s, 1, 2, "byte 0 in S after byte 255"},
    {"\0\xff"s, "\xff\0\xff\0\xff"s, 1, 2, "bytes 0 and 255 in SubStr"},
    {"\xff\xff", "\xff\0\xff\xff"s, 1, 3, "a hit of byte 255 failing on byte 0"},
    {"\xff\0"s, "\0\xff\0"s, 2, 2, "bytes 255 and 0 ending S"},
    {"\0\0"s, "\xff\0"s, 1, 0, "zeros against a text ending in zero"},
};

class NoltFamilyTest : public ::testing::TestWithParam<TCandidateEntry> {};

TEST_P(NoltFamilyTest, MeetsTheFamilysEdgeCases) {
  for (const std::string& failure : testing::CheckCases(GetParam().function, NOLT_CASES)) ADD_FAILURE() << failure;
}

TEST_P(NoltFamilyTest, SameObjectAsBothArgumentsMatchesOnlyFromOffsetOne) {
  const TPosExFunction candidate = GetParam().function;
  for (const SharedString& same : {SharedString("a"), SharedString("abcd"), SharedString("\xff\0\xff"s)}) {
    const CountedString handle = same.Handle();
    EXPECT_EQ(platform::CallGuarded([&] { return candidate(handle, handle, 1); }), 1)
        << testing::DescribeBytes(same.View());
    for (int32_t offset = 2; offset <= same.Length() + 1; ++offset)
      EXPECT_EQ(platform::CallGuarded([&] { return candidate(handle, handle, offset); }), 0)
          << testing::DescribeBytes(same.View()) << " from " << offset;
  }
}

// The entry steps read no character of either string before they refuse:
// the contract's and the fit refusals with SubStr's characters unreadable too.
TEST_P(NoltFamilyTest, EntryStepsRefuseBeforeReadingEitherString) {
  for (const auto* refusals : {&testing::ContractRefusals(), &testing::FitRefusals()})
    for (const std::string& failure :
         testing::CheckRefusals(GetParam().function, *refusals, testing::TUnreadable::BothStrings))
      ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Nolt, NoltFamilyTest, ::testing::ValuesIn(testing::FamilyEntries(TCandidateFamily::Nolt)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quarvel
