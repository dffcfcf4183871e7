// The block-wise hunts of PosEx_Pirl_SSE_1 and PosEx_Pirl_SSE2_1, every copy:
// edge cases with the text at every address modulo 16 and at the end of a
// page, a hit at every byte of a block, patterns of 1 to 17 bytes, and the
// x87 state after every exit of the members in the multimedia registers.
// Refusals before any block is loaded are checked for every entry by the
// contract test.
#include <gtest/gtest.h>

#include <climits>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/CandidateTable.h"
#include "candidates/SharedString.h"
#include "platform/FaultGuard.h"
#include "platform/ProtectedPages.h"
#include "support/ContractChecker.h"
#include "support/FamilyEntries.h"
#include "support/PagedString.h"

namespace quarvel {
namespace {

using namespace std::string_literals;
using platform::ProtectedPages;

// Where the text's first character lies: at each residue modulo 16 with room
// behind the text, or so that its last character is the page's last byte.
struct Placement {
  std::size_t charsAt;
  std::string what;
};

std::vector<Placement> PlacementsFor(std::size_t length) {
  constexpr std::size_t ROOM_IN_FRONT = 64;  // a multiple of 16, past the header
  std::vector<Placement> placements;
  for (std::size_t residue = 0; residue < 16; ++residue)
    placements.push_back({ROOM_IN_FRONT + residue, "text at residue " + std::to_string(residue)});
  placements.push_back({ProtectedPages::PageSize() - length, "last character ends the page"});
  return placements;
}

// Calls under the fault guard; a fault becomes a failure naming the case.
void ExpectResult(const TCandidateEntry& copy, CountedString SubStr, CountedString S, int32_t Offset,
                  int32_t expected, const std::string& what) {
  try {
    EXPECT_EQ(platform::CallGuarded([&] { return copy.function(SubStr, S, Offset); }), expected)
        << copy.name << ": " << what << ", Offset " << Offset;
  } catch (const std::exception& fault) {
    ADD_FAILURE() << copy.name << ": " << what << ", Offset " << Offset << " raised " << fault.what();
  }
}

// Block-wise hunts on top of the contract's edge cases, which run here too.
const testing::ContractCase BLOCK_CASES[] = {
    {"a", "aaaa", INT32_MIN, 0, "smallest Offset"},
    {"a", "aaaa", INT32_MAX, 0, "largest Offset"},
    {"a", "aaaa", 5, 0, "Offset N + 1"},
    {"a", "axxxxxxx", 2, 0, "a hit in the first block before Offset is ignored"},
    {"a", "axxxxxxxxxxxxxxxa", 2, 17, "a hit before Offset is ignored, a later block's hit counts"},
    {"ab", "aaab", 1, 3, "two failed hits and a match in one block"},
    {"ab", "aab", 1, 2, "a failed hit, then a match at the next byte"},
    {"ab", "xxxa", 1, 0, "a hit in the loaded block beyond the last start position"},
    {"ab", "xxxxxxxxxxxxxxxxxxxa", 1, 0, "a later block's hit beyond the last start position"},
    {"a", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxa", 1, 40, "match at the last byte, several blocks on"},
    {"ab", "xaxaxaxaxaxaxaxaxaxaxaxaxaxaxaxaxab", 1, 34, "a failed hit in every other byte, block ends included"},
    {"aaaaaaaaaaaaaaaab", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 1, 15, "seventeen bytes, failing on the last one at every hit"},
    {"abcdefghijklmnopq", "xabcdefghijklmnopxabcdefghijklmnopq", 1, 19, "seventeen bytes across two block boundaries"},
    {"abcdefghijklmnopq", "abcdefghijklmnop", 1, 0, "seventeen bytes against sixteen"},
    {"\0"s, "abc", 1, 0, "zero pattern byte: the terminator and the bytes after it never count"},
    {"\0"s, "ab\0"s, 1, 3, "zero byte as the last character"},
    {"\xff", "\0\0\0\xff"s, 1, 4, "byte 255 after zero bytes"},
    {"\xff\0\xff"s, "\xff\xff\0\0\xff\0\xff"s, 1, 5, "bytes 255 and 0, failed hits first"},
    {"\0\xff"s, "\xff\0\0\0\0\0\0\0\0\xff"s, 2, 9, "zero hits fail until the last"},
};

class PirlVectorTest : public ::testing::TestWithParam<TCandidateEntry> {};

// A text in a read-only page between two inaccessible ones, written anew
// for each case: every byte of the page from the terminator position on
// holds a fill byte, so a hunt that lets bytes past the last character
// decide the result finds a false match.
class PlacedText {
 public:
  CountedString Write(std::string_view chars, std::size_t charsAt, char fill) {
    page_.Rewrite(chars, charsAt, std::string(1, fill));
    return page_.Handle();
  }

 private:
  testing::PagedString page_{"", testing::PagedString::HeaderAtPageStart(), ""};
};

TEST_P(PirlVectorTest, EdgeCasesAtEveryTextAddress) {
  std::vector<testing::ContractCase> rows(std::begin(BLOCK_CASES), std::end(BLOCK_CASES));
  for (const testing::ContractCase& row : testing::ContractEdgeCases())
    if (!row.SubStr.empty()) rows.push_back(row);
  PlacedText text;
  for (const testing::ContractCase& row : rows) {
    SharedString SubStr(row.SubStr);
    // Filled with the pattern's first or last byte, the bytes past the text
    // turn into hits or into the missing end of a match.
    for (char fill : {row.SubStr.front(), row.SubStr.back()})
      for (const Placement& placement : PlacementsFor(row.S.size()))
        ExpectResult(GetParam(), SubStr.Handle(), text.Write(row.S, placement.charsAt, fill), row.Offset,
                     row.expected, std::string(row.why) + ", " + placement.what);
  }
}

// A single 'a' at every position of texts of 1 to 40 bytes, so the hit falls
// on every byte of the first and of later blocks, and at the last start
// position; the bytes past the text are 'a' (false hits) or 'x' (a false end
// of "ax").
TEST_P(PirlVectorTest, HitAtEveryByteOfABlock) {
  PlacedText placed;
  SharedString a("a"), ax("ax");
  for (std::size_t length = 1; length <= 40; ++length)
    for (const Placement& placement : PlacementsFor(length))
      for (std::size_t at = 1; at <= length; ++at)
        for (char fill : {'a', 'x'}) {
          std::string text(length, 'x');
          text[at - 1] = 'a';
          const CountedString S = placed.Write(text, placement.charsAt, fill);
          const int32_t position = static_cast<int32_t>(at);
          const std::string what = "'a' at " + std::to_string(at) + " of " + std::to_string(length) + ", " +
                                   placement.what + ", fill " + fill;
          ExpectResult(GetParam(), a.Handle(), S, 1, position, what);
          ExpectResult(GetParam(), a.Handle(), S, position, position, what);
          ExpectResult(GetParam(), a.Handle(), S, position + 1, 0, what);
          ExpectResult(GetParam(), ax.Handle(), S, 1, at < length ? position : 0, what);
          if (HasFailure()) return;  // one broken case floods the log otherwise
        }
}

// Patterns of 1 to 17 bytes of 0, 255 and letters, each behind two near
// misses (the last byte wrong, the second byte wrong) so that the backward
// verification must reach both ends.
TEST_P(PirlVectorTest, PatternsOfOneToSeventeenBytes) {
  const std::string source = "\xff\0a\xff\0b\0\xff" "c\0\0\xff\xff" "d\0e\xff"s;
  PlacedText placed;
  for (std::size_t length = 1; length <= source.size(); ++length) {
    const std::string pattern = source.substr(0, length);
    std::string lastWrong = pattern, secondWrong = pattern;
    lastWrong.back() ^= 0x40;
    if (length >= 2) secondWrong[1] ^= 0x40;
    const std::string text = lastWrong + secondWrong + pattern + "\0\xff"s;
    SharedString SubStr(pattern);
    for (const Placement& placement : PlacementsFor(text.size())) {
      const CountedString S = placed.Write(text, placement.charsAt, pattern.back());
      for (int32_t offset : {1, 2, static_cast<int32_t>(2 * length), static_cast<int32_t>(2 * length + 1),
                             static_cast<int32_t>(2 * length + 2)})
        ExpectResult(GetParam(), SubStr.Handle(), S, offset, testing::ModelPosEx(pattern, text, offset),
                     "pattern of " + std::to_string(length) + " bytes, " + placement.what);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, PirlVectorTest,
                         ::testing::ValuesIn(testing::FamilyEntries(TCandidateFamily::PirlVector)),
                         [](const auto& info) { return info.param.name; });

// x87 arithmetic in 80-bit long doubles; inputs through volatile so nothing
// is folded at compile time. Left in multimedia state, the register stack is
// full and every load gives a not-a-number value.
[[gnu::noinline]] long double HarmonicSum() {
  volatile long double one = 1.0L;
  long double sum = 0.0L;
  for (int k = 1; k <= 10; ++k) sum += one / static_cast<long double>(k);
  return sum;
}

class PirlSseFloatingPointTest : public ::testing::TestWithParam<TCandidateEntry> {};

TEST_P(PirlSseFloatingPointTest, X87ArithmeticWorksAfterEveryExit) {
  const long double expected = HarmonicSum();
  ASSERT_EQ(expected, expected) << "the x87 unit works before any call";
  SharedString a("a"), q("q"), ab("ab"), zz("ZZ"), abc("abc"), xxxa("xxxa"), azbzz("AZBZZ"), emptied("zz");
  emptied.WriteLengthField(0);
  struct Exit {
    const char* what;
    CountedString SubStr;
    CountedString S;
    int32_t Offset;
    int32_t expected;
  };
  const Exit exits[] = {
      {"S null", a.Handle(), nullptr, 1, 0},
      {"SubStr null", nullptr, abc.Handle(), 1, 0},
      {"Offset 0", a.Handle(), abc.Handle(), 0, 0},
      {"Offset beyond N", a.Handle(), abc.Handle(), 4, 0},
      {"SubStr with length field 0", emptied.Handle(), abc.Handle(), 1, 0},
      {"no block left below end", q.Handle(), abc.Handle(), 1, 0},
      {"a hit beyond the last start position", ab.Handle(), xxxa.Handle(), 1, 0},
      {"a match", zz.Handle(), azbzz.Handle(), 1, 4},
  };
  for (const Exit& exit : exits) {
    EXPECT_EQ(GetParam().function(exit.SubStr, exit.S, exit.Offset), exit.expected) << exit.what;
    EXPECT_EQ(HarmonicSum(), expected) << GetParam().name << ": x87 arithmetic after the exit: " << exit.what;
  }
}

// Every entry whose row says it uses the multimedia registers.
INSTANTIATE_TEST_SUITE_P(Copies, PirlSseFloatingPointTest,
                         ::testing::ValuesIn(testing::EntriesUsing(TRegisterUse::Multimedia)),
                         [](const auto& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(PirlSseFloatingPointTest);

}  // namespace
}  // namespace quarvel
