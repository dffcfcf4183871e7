// The Pirl family's scalar members, every copy: the family's edge cases, each
// text at every address residue modulo 16 and ending as late in its page as
// the residue allows, an inaccessible page behind it; and the dispatch table
// of every PosEx_Pirl_IA32_2 copy pointing into that copy. The shared contract
// checks run on these entries too (CandidateContractTest), among them texts
// of lengths 1 to 40 at every residue with the last character ending a page.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/CandidateTable.h"
#include "candidates/SharedString.h"
#include "platform/FaultGuard.h"
#include "platform/ProtectedPages.h"
#include "support/ContractChecker.h"
#include "support/ElfSymbols.h"
#include "support/FamilyEntries.h"
#include "support/PagedString.h"

namespace quarvel {
namespace {

using namespace std::string_literals;

// One row: SubStr, S and the expected result for every Offset in
// firstOffset..lastOffset. An empty string is passed as the null handle.
struct TPirlCase {
  std::string SubStr;
  std::string S;
  int32_t firstOffset;
  int32_t lastOffset;
  int32_t expected;
  const char* why;
};

const TPirlCase PIRL_CASES[] = {
    {"ZZ", "AZBZZ", 0, 0, 0, "Offset 0"},
    {"ZZ", "AZBZZ", -22, -22, 0, "negative Offset"},
    {"ZZ", "AZBZZ", INT32_MIN, INT32_MIN, 0, "smallest Offset"},
    {"", "AZBZZ", 1, 1, 0, "null SubStr"},
    {"ZZ", "", 1, 1, 0, "null S"},
    {"ZZ", "AZBZZ", 1, 1, 4, "a partial match at 2 does not count"},
    {"ZZ", "ABZZ", 1, 1, 3, "match at the end"},
    {"A", "A", 1, 1, 1, "one character"},
    {"\0\0\1\b"s, "\0\0\0\1\b\1"s, 1, 1, 2, "zero bytes are characters"},
    {"C", "ABC", 4, 4, 0, "Offset just past N"},
    {"kip", "abcdefghkip", 10, 10, 0, "Offset beyond the last start position"},
    {"C", "ABC", 5, 5, 0, "Offset larger than N"},
    {"C", "ABC", INT32_MAX - 3, INT32_MAX, 0, "the largest Offsets"},
    {std::string(100, 'a'), "a", INT32_MAX - 100, INT32_MAX, 0,
     "SubStr longer than S with a huge Offset: the count of start positions must not wrap"},
    {"abc", "xxab", 1, 1, 0, "SubStr longer than the rest of S"},
    {"a", "axxxxxxx", 1, 1, 1, "hit in byte 0 of a word"},
    {"a", "xaxxxxxx", 1, 2, 2, "hit in byte 1 of a word"},
    {"a", "xxaxxxxx", 1, 3, 3, "hit in byte 2 of a word"},
    {"a", "xxxaxxxx", 1, 4, 4, "hit in byte 3 of a word"},
    {"a", "xxxxaxxx", 1, 5, 5, "hit in byte 0 of the next word"},
    {"a", "xxxxxaxx", 1, 6, 6, "hit in byte 1 of the next word"},
    {"a", "xxxxxxax", 1, 6, 7, "hit in byte 2 of the next word"},
    {"a", "xxxxxxxa", 1, 6, 8, "match at the last start position"},
    {"ab", "xxxxxxab", 1, 6, 7, "two-byte match at the last start position"},
    {"b", "bbbbbbbb", 5, 5, 5, "every byte a hit: the one at Offset wins"},
    {"a", "axxxxxxx", 2, 6, 0, "a hit before Offset is ignored"},
    {"ab", "xxxa", 1, 3, 0, "a hit in the loaded word beyond the last start position"},
    {"ab", "aab", 1, 1, 2, "failed hit followed by a match at the next byte"},
    {"ab", "aaaaaaaaaa", 1, 6, 0, "many first-character hits that all fail"},
    {"abc", "abxabxabc", 1, 7, 7, "failed hits at every residue before the match"},
};

// The candidate's result, or a description of its fault.
std::string Outcome(TPosExFunction candidate, CountedString SubStr, CountedString S, int32_t Offset) {
  try {
    return std::to_string(platform::CallGuarded([&] { return candidate(SubStr, S, Offset); }));
  } catch (const std::exception& fault) {
    return std::string("fault: ") + fault.what();
  }
}

class PirlScalarTest : public ::testing::TestWithParam<TCandidateEntry> {};

TEST_P(PirlScalarTest, FamilyCasesAtEveryResidueEndingAtAPageEnd) {
  const TCandidateEntry& entry = GetParam();
  for (const TPirlCase& row : PIRL_CASES) {
    const SharedString SubStr(row.SubStr);
    // A candidate that lets the bytes after S decide finds SubStr there.
    const std::string after = row.SubStr.empty() ? "!" : row.SubStr;
    for (std::size_t residue = 0; residue < 16; ++residue) {
      CountedString S = nullptr;
      std::unique_ptr<testing::PagedString> paged;
      if (!row.S.empty()) {
        paged = std::make_unique<testing::PagedString>(
            row.S, testing::PagedString::LatestStartAtResidue(row.S.size(), residue, false), after);
        S = paged->Handle();
      }
      for (int64_t offset = row.firstOffset; offset <= row.lastOffset; ++offset)
        EXPECT_EQ(Outcome(entry.function, SubStr.Handle(), S, static_cast<int32_t>(offset)),
                  std::to_string(row.expected))
            << entry.name << ": " << row.why << ": PosEx(\"" << testing::DescribeBytes(row.SubStr) << "\", \""
            << testing::DescribeBytes(row.S) << "\", " << offset << ") with S at residue " << residue;
    }
  }
}

// A text whose length field holds the largest 32-bit length, only its first
// characters in memory and an inaccessible page behind them: the count of
// start positions from Offset 1, N - Offset + 2 - L, must not wrap on the way
// to its value, so the match at the start is still found.
TEST_P(PirlScalarTest, TheLargestLengthDoesNotWrapTheCountOfStartPositions) {
  const TCandidateEntry& entry = GetParam();
  platform::ProtectedPages pages(2);
  pages.Protect(1, 1, platform::PageAccess::None);
  const int32_t header[2] = {CONSTANT_REFCOUNT, INT32_MAX};
  std::memcpy(pages.Page(0), header, sizeof header);
  char* chars = pages.Page(0) + HEADER_SIZE;
  std::memcpy(chars, "abcd", 4);
  struct Row {
    const char* SubStr;
    int32_t expected;
  };
  for (const Row& row : {Row{"a", 1}, Row{"ab", 1}, Row{"b", 2}, Row{"bc", 2}}) {
    const SharedString SubStr(row.SubStr);
    EXPECT_EQ(Outcome(entry.function, SubStr.Handle(), chars, 1), std::to_string(row.expected))
        << entry.name << ": \"" << row.SubStr << "\" from 1 in a text of length 2^31 - 1";
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, PirlScalarTest,
                         ::testing::ValuesIn(testing::FamilyEntries(TCandidateFamily::PirlScalar)),
                         [](const auto& info) { return info.param.name; });

// lea r9, [rip + disp32]: how a PosEx_Pirl_IA32_2 copy finds its table.
constexpr std::array<unsigned char, 3> LEA_R9_RIP_RELATIVE{0x4C, 0x8D, 0x0D};
constexpr std::size_t LEA_LENGTH = LEA_R9_RIP_RELATIVE.size() + sizeof(int32_t);
constexpr std::size_t DISPATCH_ENTRIES = 4;

const TCandidateGroup* GroupNamed(std::string_view name) {
  for (const TCandidateGroup& group : CandidateGroups())
    if (name == group.name) return &group;
  return nullptr;
}

TEST(PirlIA32_2, EachCopyDispatchesIntoItself) {
  const TCandidateGroup* group = GroupNamed("PosEx_Pirl_IA32_2");
  ASSERT_NE(group, nullptr);
  const auto size = testing::FunctionSymbolSize("PosEx_Pirl_IA32_2_a");
  ASSERT_TRUE(size.has_value() && *size > LEA_LENGTH);

  std::array<std::uintptr_t, DISPATCH_ENTRIES> offsetsInFirstCopy{};
  for (int copy = 0; copy < COPIES_PER_GROUP; ++copy) {
    const auto start = reinterpret_cast<std::uintptr_t>(group->copies[copy]);
    const auto* code = reinterpret_cast<const unsigned char*>(start);
    std::vector<std::size_t> leas;
    for (std::size_t at = 0; at + LEA_LENGTH <= *size; ++at)
      if (std::memcmp(code + at, LEA_R9_RIP_RELATIVE.data(), LEA_R9_RIP_RELATIVE.size()) == 0) leas.push_back(at);
    ASSERT_EQ(leas.size(), 1u) << "copy " << COPY_SUFFIXES[copy] << " loads one table";

    int32_t displacement;
    std::memcpy(&displacement, code + leas[0] + LEA_R9_RIP_RELATIVE.size(), sizeof displacement);
    const std::uintptr_t table = start + leas[0] + LEA_LENGTH + static_cast<std::uintptr_t>(int64_t{displacement});
    for (std::size_t i = 0; i < DISPATCH_ENTRIES; ++i) {
      std::uintptr_t handler;
      std::memcpy(&handler, reinterpret_cast<const void*>(table + i * sizeof handler), sizeof handler);
      EXPECT_GE(handler, start) << "copy " << COPY_SUFFIXES[copy] << ", entry " << i;
      EXPECT_LT(handler, start + *size) << "copy " << COPY_SUFFIXES[copy] << ", entry " << i;
      if (copy == 0) offsetsInFirstCopy[i] = handler - start;
      EXPECT_EQ(handler - start, offsetsInFirstCopy[i]) << "copy " << COPY_SUFFIXES[copy] << ", entry " << i;
    }
  }
}

}  // namespace
}  // namespace quarvel
