// The example candidates, loaded as a user's library is, against the
// contract checker of the suite: naive and the AVX2 candidate meet it in
// every check (pages on both sides, every address residue), the broken one
// is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "candidates/CountedString.h"
#include "external/CandidateLoader.h"
#include "platform/ProtectedPages.h"
#include "support/ContractChecker.h"
#include "support/PagedString.h"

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

// Long texts take the vector loops: the 256-byte steps that look for the
// first byte alone, the stretches searched by three bytes once it occurs,
// and the blocks and the masked loads of the end. A match is planted at
// the edges of those steps and stretches, in texts where the pattern's
// first byte is common (few letters) and where it occurs only in the
// planted match and a few decoys; each text is searched from the heap and
// with its last character ending a page.
TEST(ExampleCandidates, Avx2FindsTheFirstMatchInLongTexts) {
  const TLoadedCandidate avx2 = LoadExample("avx2_first_last");
  if (!avx2.skipReason.empty()) GTEST_SKIP() << "skipped: " << avx2.skipReason;
  struct TTextKind {
    const char* name;
    int letters;             // the text's letters are the first ones of the alphabet
    bool rareFirstByte;      // the pattern starts with a byte the text does not hold
  };
  const TTextKind kinds[] = {{"two letters", 2, false}, {"four letters", 4, false},
                             {"all letters", 26, false}, {"rare first byte", 26, true}};
  const std::size_t TEXT_LENGTH = 4000;  // fits one page with its header
  const std::size_t patternLengths[] = {1, 2, 3, 8, 33, 64, 100};
  const std::size_t plantedAt[] = {0, 31, 255, 256, 257, 300, 2303, 2304, 2305, 2600, 3900};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, 25);
  int failures = 0;
  for (const TTextKind& kind : kinds)
    for (std::size_t n : patternLengths)
      for (std::size_t at : plantedAt) {
        std::string text(TEXT_LENGTH, ' ');
        for (char& c : text) c = static_cast<char>('a' + pick(random) % kind.letters);
        std::string pattern(n, ' ');
        for (char& c : pattern) c = static_cast<char>('a' + pick(random) % kind.letters);
        if (kind.rareFirstByte) {
          pattern[0] = 'Q';
          for (std::size_t decoy : {std::size_t{100}, std::size_t{1500}, std::size_t{3000}}) text[decoy] = 'Q';
        }
        const std::size_t start = std::min(at, TEXT_LENGTH - n);
        text.replace(start, n, pattern);
        const SharedString SubStr(pattern);
        const SharedString heapText(text);
        const testing::PagedString pagedText(text, testing::PagedString::LastCharacterEndsPage(text.size()), "");
        for (const int32_t offset : {1, static_cast<int32_t>(start), static_cast<int32_t>(start) + 2}) {
          const int32_t expected = testing::ModelPosEx(pattern, text, offset);
          for (CountedString S : {heapText.Handle(), pagedText.Handle()}) {
            const int32_t got = avx2.function(SubStr.Handle(), S, offset);
            if (got == expected || ++failures > 5) continue;
            ADD_FAILURE() << kind.name << ", pattern length " << n << " planted at " << start << ", Offset "
                          << offset << (S == heapText.Handle() ? ", heap" : ", page end") << ": " << got
                          << " instead of " << expected;
          }
        }
      }
}

// A text of at least 256 Ki starts is first read in two halves side by
// side until either holds the pattern's first byte. Each row plants the
// byte alone (a decoy) and whole matches in one half, the other or both,
// and across the middle; the first match must win wherever each half's
// stream stopped.
TEST(ExampleCandidates, Avx2FindsTheFirstMatchWhenReadingTwoHalves) {
  const TLoadedCandidate avx2 = LoadExample("avx2_first_last");
  if (!avx2.skipReason.empty()) GTEST_SKIP() << "skipped: " << avx2.skipReason;
  const std::size_t TEXT_LENGTH = 320 * 1024, MIDDLE = TEXT_LENGTH / 2;
  const std::string pattern = "Qabcabcabca";  // the text holds no 'Q'
  struct TPlanting {
    const char* name;
    std::vector<std::size_t> decoys, matches;
  };
  const TPlanting plantings[] = {
      {"none", {}, {}},
      {"a match in the first half", {}, {5000}},
      {"a match in the second half", {}, {MIDDLE + 40000}},
      {"a decoy in the second half, then its match", {MIDDLE + 300}, {MIDDLE + 90000}},
      {"a decoy in the first half, a match in the second", {7000}, {MIDDLE + 2000}},
      {"matches in both halves, the second one's stream first", {}, {MIDDLE - 2000, MIDDLE + 100}},
      {"a match at the text's end", {MIDDLE + 10}, {TEXT_LENGTH - pattern.size()}},
  };
  std::string base(TEXT_LENGTH, ' ');
  for (std::size_t i = 0; i < TEXT_LENGTH; ++i) base[i] = static_cast<char>('a' + i % 3);
  std::vector<TPlanting> rows(std::begin(plantings), std::end(plantings));
  for (std::size_t across = MIDDLE - 700; across < MIDDLE + 200; across += 97)
    rows.push_back({"a match across the middle", {}, {across}});
  for (const TPlanting& row : rows) {
    std::string text = base;
    for (std::size_t at : row.decoys) text[at] = 'Q';
    for (std::size_t at : row.matches) text.replace(at, pattern.size(), pattern);
    const SharedString SubStr(pattern), S(text);
    for (const int32_t offset : {1, 33, 4097}) {
      const int32_t expected = testing::ModelPosEx(pattern, text, offset);
      EXPECT_EQ(avx2.function(SubStr.Handle(), S.Handle(), offset), expected)
          << row.name << (row.matches.empty() ? "" : " at " + std::to_string(row.matches.front())) << ", Offset "
          << offset;
    }
  }
}

// A text whose last character ends the last readable page of a block of
// pages of its own, so a read past it faults.
class TextAtTheEndOfItsPages {
 public:
  explicit TextAtTheEndOfItsPages(const std::string& text)
      : pages_((HEADER_SIZE + text.size() + platform::ProtectedPages::PageSize() - 1) /
                   platform::ProtectedPages::PageSize() +
               1) {
    const std::size_t readable = pages_.PageCount() - 1;
    char* handle = pages_.Page(readable) - text.size();
    const int32_t header[2] = {CONSTANT_REFCOUNT, static_cast<int32_t>(text.size())};
    std::memcpy(handle - HEADER_SIZE, header, sizeof header);
    std::memcpy(handle, text.data(), text.size());
    pages_.Protect(readable, 1, platform::PageAccess::None);
    handle_ = handle;
  }
  CountedString Handle() const { return handle_; }

 private:
  platform::ProtectedPages pages_;
  CountedString handle_;
};

// The two streams start where at least 256 Ki starts remain after the first
// aligned block, so whether a text takes them depends on its length, the
// Offset and the text's address. Texts from a little below to a little above
// that many starts, at the addresses a heap block and a page end give them,
// with nothing planted, a match near the start, around each half's middle
// and at the end, and a decoy before a match; each must give the model's
// answer whichever loop ran.
TEST(ExampleCandidates, Avx2FindsTheFirstMatchAroundTheTwoStreamThreshold) {
  const TLoadedCandidate avx2 = LoadExample("avx2_first_last");
  if (!avx2.skipReason.empty()) GTEST_SKIP() << "skipped: " << avx2.skipReason;
  const std::size_t TWO_STREAMS_FROM = 256 * 1024, BLOCK = 32;
  const std::string pattern = "Qxyzxyzxy";  // the text holds no 'Q'
  const std::ptrdiff_t deltas[] = {-300, -65, -33, -32, -1, 0, 1, 17, 31, 32, 33, 64, 300};
  int failures = 0;
  for (const std::ptrdiff_t delta : deltas)
    for (const int32_t offset : {1, 2, 40}) {
      // This many starts from Offset on: 256 Ki after the first block, give or take delta.
      const std::size_t starts = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(TWO_STREAMS_FROM + BLOCK) + delta);
      const std::size_t length = starts + static_cast<std::size_t>(offset) - 1 + pattern.size() - 1;
      const std::size_t middle = static_cast<std::size_t>(offset) - 1 + starts / 2;
      const std::vector<std::vector<std::size_t>> plantings = {
          {}, {static_cast<std::size_t>(offset) + 40}, {middle - 5}, {middle + 3}, {middle + 300},
          {length - pattern.size()}};
      std::string base(length, ' ');
      for (std::size_t i = 0; i < length; ++i) base[i] = "xyz"[i % 3];
      for (std::size_t planting = 0; planting <= plantings.size(); ++planting) {
        std::string text = base;
        if (planting < plantings.size()) {
          for (std::size_t at : plantings[planting]) text.replace(at, pattern.size(), pattern);
        } else {
          text[middle + 50] = 'Q';  // a decoy in the second half, then a match at the end
          text.replace(length - pattern.size(), pattern.size(), pattern);
        }
        const SharedString SubStr(pattern), heapText(text);
        const TextAtTheEndOfItsPages pagedText(text);
        const int32_t expected = testing::ModelPosEx(pattern, text, offset);
        for (CountedString S : {heapText.Handle(), pagedText.Handle()}) {
          const int32_t got = avx2.function(SubStr.Handle(), S, offset);
          if (got == expected || ++failures > 5) continue;
          ADD_FAILURE() << "length " << length << ", Offset " << offset << ", planting " << planting
                        << (S == heapText.Handle() ? ", heap" : ", page end") << ": " << got << " instead of "
                        << expected;
        }
      }
    }
}

TEST(ExampleCandidates, BrokenIsCaughtByTheEdgeCases) {
  const testing::Failures failures = testing::CheckEdgeCases(LoadExample("broken").function);
  ASSERT_FALSE(failures.empty());
  EXPECT_NE(failures.front().find("the terminator"), std::string::npos) << failures.front();
}

}  // namespace
}  // namespace quarvel::external
