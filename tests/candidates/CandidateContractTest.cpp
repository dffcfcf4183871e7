// Every entry of the candidate table meets the contract, page layouts
// included, and handles a text of the largest length.
#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <system_error>

#include "candidates/CandidateTable.h"
#include "support/ContractChecker.h"

namespace quarvel {
namespace {

// Groups that never read the terminator of S; they are also run on texts
// whose last character ends a page.
constexpr std::string_view STRICT_READERS[] = {
    "PosEx_RTLFixed",
    "PosEx_Mox_",
    "PosEx_Nolt_",
    "PosEx_Vell_",
    "PosEx_Pirl_Pas_1",
    "PosEx_Pirl_IA32_1",
};

// Groups that read past the last character of S, but only within aligned
// words that begin at a character, so never in the next page; they are run
// on texts whose last character ends a page as well.
constexpr std::string_view PAGE_BOUND_READERS[] = {
    "PosEx_Pirl_Pas_2",
    "PosEx_Pirl_IA32_2",
    "PosEx_Pirl_SSE_1_",
    "PosEx_Pirl_SSE2_1_",
};

bool NamedIn(std::span<const std::string_view> prefixes, const std::string& name) {
  for (std::string_view prefix : prefixes)
    if (name.starts_with(prefix)) return true;
  return false;
}

class CandidateContractTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CandidateContractTest, MeetsTheContract) {
  const TCandidateEntry& entry = CandidateEntries()[GetParam()];
  testing::CheckOptions options;
  options.mayReadTerminator = !NamedIn(STRICT_READERS, entry.name);
  options.staysInLastCharacterPage = NamedIn(PAGE_BOUND_READERS, entry.name);
  const testing::Failures failures = testing::CheckContract(entry.function, options);
  for (const std::string& failure : failures) ADD_FAILURE() << entry.name << ": " << failure;
}

TEST_P(CandidateContractTest, HandlesTheLargestLength) {
  const TCandidateEntry& entry = CandidateEntries()[GetParam()];
  testing::Failures failures;
  try {
    failures = testing::CheckLargestLength(entry.function);
  } catch (const std::system_error& error) {
    GTEST_SKIP() << "no room for a text of 2 GiB: " << error.what();
  }
  for (const std::string& failure : failures) ADD_FAILURE() << entry.name << ": " << failure;
}

INSTANTIATE_TEST_SUITE_P(Entries, CandidateContractTest,
                         ::testing::Range<std::size_t>(0, CandidateEntries().size()),
                         [](const auto& info) { return CandidateEntries()[info.param].name; });

}  // namespace
}  // namespace quarvel
