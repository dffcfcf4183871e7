// The example candidates, loaded as a user's library is, against the
// contract checker of the suite: naive and the AVX2 candidate meet it in
// every check (pages on both sides, every address residue), the broken one
// is caught.
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "external/CandidateLoader.h"
#include "support/ContractChecker.h"

namespace quarvel::external {
namespace {

TLoadedCandidate LoadExample(const char* name) {
  return LoadCandidate({std::string(QUARVEL_EXAMPLES_DIR) + "/" + name + ".so", "PosEx"});
}

void ExpectNoFailures(const testing::Failures& failures, const char* name) {
  for (const std::string& failure : failures) ADD_FAILURE() << name << ": " << failure;
}

TEST(ExampleCandidates, NaiveMeetsTheContractWithoutReadingTheTerminator) {
  testing::CheckOptions options;
  options.mayReadTerminator = false;
  ExpectNoFailures(testing::CheckContract(LoadExample("naive").function, options), "naive");
}

TEST(ExampleCandidates, Avx2MeetsTheContractAndStaysInTheLastCharactersPage) {
  const TLoadedCandidate avx2 = LoadExample("avx2_first_last");
  if (!avx2.skipReason.empty()) GTEST_SKIP() << "skipped: " << avx2.skipReason;
  testing::CheckOptions options;
  options.staysInLastCharacterPage = true;
  ExpectNoFailures(testing::CheckContract(avx2.function, options), "avx2_first_last");
}

TEST(ExampleCandidates, Avx2HandlesTheLargestLength) {
  const TLoadedCandidate avx2 = LoadExample("avx2_first_last");
  if (!avx2.skipReason.empty()) GTEST_SKIP() << "skipped: " << avx2.skipReason;
  try {
    ExpectNoFailures(testing::CheckLargestLength(avx2.function), "avx2_first_last");
  } catch (const std::system_error& error) {
    GTEST_SKIP() << "no room for a text of 2 GiB: " << error.what();
  }
}

TEST(ExampleCandidates, BrokenIsCaughtByTheEdgeCases) {
  const testing::Failures failures = testing::CheckEdgeCases(LoadExample("broken").function);
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures.front().find("the terminator"), std::string::npos) << failures.front();
}

}  // namespace
}  // namespace quarvel::external
