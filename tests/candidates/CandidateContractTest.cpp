// Every entry of the candidate table meets the contract, page layouts
// included, with the reads its row allows; refuses what it refuses before
// reading a character; gives the caller its registers back on every exit;
// and handles a text of the largest length.
#include <gtest/gtest.h>

#include <system_error>

#include "candidates/CandidateTable.h"
#include "support/ContractChecker.h"

namespace quarvel {
namespace {

// The checker's options from what the entry's row says about its reads.
testing::CheckOptions OptionsFor(const TCandidateEntry& entry) {
  testing::CheckOptions options;
  options.mayReadTerminator = entry.facts.reads != TReadReach::Characters;
  options.staysInLastCharacterPage = entry.facts.reads == TReadReach::AlignedBlocks;
  return options;
}

void ReportFailures(const TCandidateEntry& entry, const testing::Failures& failures) {
  for (const std::string& failure : failures) ADD_FAILURE() << entry.name << ": " << failure;
}

class CandidateContractTest : public ::testing::TestWithParam<std::size_t> {};

// One test per entry for the three, so the suite starts one process per
// entry rather than three.
TEST_P(CandidateContractTest, MeetsTheContractRefusesBeforeReadingAndKeepsTheCallersState) {
  const TCandidateEntry& entry = CandidateEntries()[GetParam()];
  ReportFailures(entry, testing::CheckContract(entry.function, OptionsFor(entry)));
  ReportFailures(entry, testing::CheckRefusesBeforeReading(entry.function, entry.facts.fitTest));
  ReportFailures(entry, testing::CheckCallerStateOnEveryExit(entry.function));
}

TEST_P(CandidateContractTest, HandlesTheLargestLength) {
  const TCandidateEntry& entry = CandidateEntries()[GetParam()];
  testing::Failures failures;
  try {
    failures = testing::CheckLargestLength(entry.function);
  } catch (const std::system_error& error) {
    GTEST_SKIP() << "no room for a text of 2 GiB: " << error.what();
  }
  ReportFailures(entry, failures);
}

INSTANTIATE_TEST_SUITE_P(Entries, CandidateContractTest,
                         ::testing::Range<std::size_t>(0, CandidateEntries().size()),
                         [](const auto& info) { return CandidateEntries()[info.param].name; });

}  // namespace
}  // namespace quarvel
