// The Tarq family hunts for the last character of SubStr in byte pairs and
// may read the terminator as the second byte of a pair. These cases aim at
// what can go wrong there, for every copy of all three algorithms: the
// terminator test, failed hits on either byte of a pair (and the pairs formed
// after them), the parity of the match's end against the first probe, odd
// and even L - 1 in the 2-byte verification, 32-bit overflow in the entry
// checks, and no read past the terminator. Refusals before any character is
// read and the caller's registers are checked for every entry by the
// contract test.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "candidates/CandidateTable.h"
#include "candidates/SharedString.h"
#include "platform/FaultGuard.h"
#include "platform/ProtectedPages.h"
#include "support/ContractChecker.h"
#include "support/FamilyEntries.h"

namespace quarvel {
namespace {

using namespace std::string_literals;

struct TarqCase {
  std::string SubStr;
  std::string S;
  int32_t Offset;
  int32_t expected;
  const char* why;
  // The byte after S's last character; the harness does not promise a zero.
  char terminator = '\0';
};

const std::vector<TarqCase>& TarqCases() {
  static const std::vector<TarqCase> cases = {
      {"ZZ", "AZBZZ", 1, 4, "the hit on the Z at 2 fails verification"},
      {"ZZ", "ABZZ", 1, 3, "match at the end"},
      {"ZZ", "ZZ", 1, 1, "whole string"},
      {"ZZ", "AZBZZ", 0, 0, "Offset 0 although SubStr occurs"},
      {"ZZ", "AZBZZ", -22, 0, "negative Offset although SubStr occurs"},
      {"ZZ", "AZBZZ", INT32_MIN, 0, "smallest Offset: Offset - 1 wraps around"},
      {"ZZ", "AZBZZ", INT32_MIN + 1, 0, "second smallest Offset"},
      {"C", "ABC", 4, 0, "Offset beyond N"},
      {"kip", "abcdefghkip", 10, 0, "Offset beyond the last start"},
      {"kip", "abcdefghkip", 9, 9, "Offset at the last start"},
      {"abc", "xxab", 1, 0, "SubStr longer than the rest of S"},
      {"abc", "xxabc", 3, 3, "SubStr exactly fills the rest of S"},
      {"a", "abc", INT32_MAX, 0, "largest Offset"},
      {"ab", "abc", INT32_MAX, 0, "Offset + L - 1 exceeds the 32-bit range"},
      {"abcde", "abcdeabcde", INT32_MAX - 3, 0, "Offset + L - 1 exceeds the 32-bit range"},
      {"abcde", "abcdeabcde", INT32_MAX - 4, 0, "Offset + L - 1 is the largest 32-bit value"},
      {"a", "abc", INT32_MAX / 2 + 1, 0, "Offset + L - 1 near half the range"},

      {"A\0"s, "xA", 1, 0, "the hit on the terminator passes verification but reaches past S"},
      {"A\0"s, "A", 1, 0, "pattern ending in zero fails the fit test"},
      {"A\0"s, "xAy", 1, 0, "the terminator is the first byte of a pair: not examined"},
      {"A\0"s, "xA\0"s, 1, 2, "a zero last character inside S"},
      {"\0"s, "abc", 1, 0, "one zero byte: the terminator is the second byte of a pair"},
      {"\0"s, "abc", 3, 0, "one zero byte: the first pair ends on the terminator"},
      {"\0"s, "ab", 1, 0, "one zero byte: the terminator would begin a pair"},
      {"\0"s, "ab\0"s, 2, 3, "one zero byte at the end of S"},
      {"b\0"s, "x\0b"s, 1, 0, "failed hit on a first byte, then the terminator matches"},
      {"\0\0"s, "\0a\0"s, 1, 0, "failed hit on the last byte, the terminator right after"},
      {"dq", "abcd", 1, 0, "the terminator equals the last character", 'q'},
      {"dq", "abcd", 3, 0, "the terminator equals the last character", 'q'},
      {"q", "abc", 1, 0, "the terminator is the only hit", 'q'},
      {"q", "abcq", 1, 4, "a hit within S before the terminator", 'q'},
      {"bq", "xqb", 1, 0, "failed hit on a first byte, then a hit on the terminator", 'q'},
      {"cdq", "abcd", 1, 0, "the rest of SubStr ends S, its last character follows", 'q'},

      {"cd", "abcd", 1, 3, "match ending on byte N, N - q even"},
      {"cd", "abcd", 2, 3, "match ending on byte N, N - q odd"},
      {"cd", "abcd", 3, 3, "match ending on byte N at the first probe"},
      {"d", "abcd", 1, 4, "last byte, three bytes before it"},
      {"d", "abcd", 2, 4, "last byte, two bytes before it"},
      {"d", "abcd", 3, 4, "last byte, one byte before it"},
      {"d", "abcd", 4, 4, "last byte from N"},
      {"xa", "aaaaaaxa", 1, 7, "every byte 97 is a hit"},
      {"aab", "aaaaaaab", 1, 6, "the last character occurs once, the rest many times"},
      {"aa", "aaaaaaaa", 3, 3, "every byte is a hit and matches"},
      {"ab", "abababab", 4, 5, "hits only on one parity"},
      {"ba", "abababab", 1, 2, "hits only on the other parity"},
      {"aaaaa", "aaaabaaaabaaaaa", 1, 11, "failed hits in every unit of the verification"},

      {"abcd", "abcxabcd", 1, 5, "L - 1 odd: byte L - 1 differs"},
      {"abcde", "abcxeabcde", 1, 6, "L - 1 even: byte L - 1 differs"},
      {"abcde", "xbcdeabcde", 1, 6, "first byte differs"},
      {"abcde", "axcdeabcde", 1, 6, "second byte differs"},
      {"abcde", "abxdeabcde", 1, 6, "first byte of the second unit differs"},
      {"abcdefgh", "abcdefxhabcdefgh", 1, 9, "fourth unit differs"},
      {"abcdefghi", "abcdefghxabcdefghi", 1, 10, "the last character alone differs"},

      {"\xff"s, "\0\0\xff"s, 1, 3, "byte 255"},
      {"\0"s, "\xff\xff\0"s, 1, 3, "byte 0"},
      {"\0\xff"s, "\xff\0\xff\0\xff"s, 1, 2, "bytes 0 and 255"},
      {"\xff\0"s, "\0\xff\xff\0"s, 1, 3, "bytes 255 and 0"},
      {"\0\0"s, "\xff\0\0"s, 1, 2, "zero pair at the end"},
      {"\0\0\0"s, "\0\0\xff\0\0\0"s, 1, 4, "zero runs with a failed hit before"},
      {"\xff\xff\xff"s, "\xff\xff\0\xff\xff\xff"s, 2, 4, "runs of 255"},
  };
  return cases;
}

// Calls the candidate under the fault guard; a fault becomes a failure text.
::testing::AssertionResult Gives(const TCandidateEntry& entry, CountedString SubStr, CountedString S,
                                 int32_t Offset, int32_t expected) {
  int32_t result = 0;
  try {
    result = platform::CallGuarded([&] { return entry.function(SubStr, S, Offset); });
  } catch (const std::exception& fault) {
    return ::testing::AssertionFailure() << "raised \"" << fault.what() << "\"";
  }
  if (result == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "gave " << result << ", expected " << expected;
}

std::string Describe(const std::string& SubStr, const std::string& S, int32_t Offset) {
  return "PosEx(\"" + testing::DescribeBytes(SubStr) + "\", \"" + testing::DescribeBytes(S) + "\", " +
         std::to_string(Offset) + ")";
}

class TarqFamilyTest : public ::testing::TestWithParam<TCandidateEntry> {
 protected:
  const TCandidateEntry& Entry() const { return GetParam(); }
};

TEST_P(TarqFamilyTest, EdgeCases) {
  for (const TarqCase& row : TarqCases()) {
    SharedString SubStr(row.SubStr), S(row.S);
    S.MutableChars()[S.Length()] = row.terminator;
    EXPECT_TRUE(Gives(Entry(), SubStr.Handle(), S.Handle(), row.Offset, row.expected))
        << row.why << ": " << Describe(row.SubStr, row.S, row.Offset) << " terminator "
        << static_cast<int>(static_cast<unsigned char>(row.terminator));
  }
}

// Patterns of length 1 to 5 placed at every position of texts of length 1 to
// 20 (and texts too short for them), searched from every Offset up to one
// past the match: the match's end takes every place within a pair and a
// group relative to the first probe.
// The fillers make the hunt meet no other hit, a failed hit at every byte,
// or zero bytes around a pattern of bytes 255 and 0.
TEST_P(TarqFamilyTest, PatternsAtEveryPositionOfShortTexts) {
  struct Style {
    const char* name;
    std::string patterns[5];  // of lengths 1 to 5
    char filler;
  };
  const Style styles[] = {
      {"no other hit", {"z", "az", "abz", "abcz", "abcdz"}, 'x'},
      {"a failed hit at every byte", {"z", "az", "abz", "abcz", "abcdz"}, 'z'},
      {"bytes 255 and 0 among zeros", {"\xff"s, "\xff\0"s, "\xff\0\xff"s, "\xff\0\xff\0"s, "\xff\0\xff\0\xff"s}, '\0'},
  };
  int failures = 0;
  for (const Style& style : styles)
    for (const std::string& pattern : style.patterns) {
      const std::size_t L = pattern.size();
      const SharedString SubStr(pattern);
      for (std::size_t N = 1; N < L; ++N) {
        // The pattern's end alone: too short to hold it.
        const std::string text = pattern.substr(L - N);
        for (int32_t Offset : {1, 2})
          EXPECT_TRUE(Gives(Entry(), SubStr.Handle(), SharedString(text).Handle(), Offset, 0))
              << style.name << ": " << Describe(pattern, text, Offset);
      }
      for (std::size_t N = L; N <= 20; ++N)
        for (std::size_t at = 0; at + L <= N; ++at) {
          std::string text(N, style.filler);
          text.replace(at, L, pattern);
          const SharedString S(text);
          for (int32_t Offset = 1; Offset <= static_cast<int32_t>(at) + 2; ++Offset) {
            const int32_t expected = testing::ModelPosEx(pattern, text, Offset);
            const ::testing::AssertionResult result = Gives(Entry(), SubStr.Handle(), S.Handle(), Offset, expected);
            if (result) continue;
            ADD_FAILURE() << style.name << ": " << Describe(pattern, text, Offset) << " " << result.message();
            if (++failures >= 10) return;
          }
        }
    }
}

// A text whose terminator is the last byte of a readable page, an
// inaccessible page after it. The terminator differs from the last character
// of SubStr, so a hunt that runs to the end meets no hit there and must stop
// after examining it: a group or pair test that lets the scan read one byte
// further faults.
TEST_P(TarqFamilyTest, ReadsNothingPastTheTerminator) {
  platform::ProtectedPages pages(2);
  char* const pageEnd = pages.Page(1);
  pages.Protect(1, 1, platform::PageAccess::None);
  const std::string patterns[] = {"z", "yz", "xyz", "yxyz", "xyxyz", "x", "yx", "xyx", "yxyx", "xyxyx"};
  int failures = 0;
  for (char terminator : {'\0', 'q'})
    for (std::size_t N = 1; N <= 24; ++N) {
      std::string text(N, 'x');
      for (std::size_t i = 1; i < N; i += 2) text[i] = 'y';
      pages.Protect(0, 1, platform::PageAccess::ReadWrite);
      char* const chars = pageEnd - 1 - N;
      const int32_t header[2] = {CONSTANT_REFCOUNT, static_cast<int32_t>(N)};
      std::memcpy(chars - HEADER_SIZE, header, sizeof header);
      std::memcpy(chars, text.data(), N);
      chars[N] = terminator;
      pages.Protect(0, 1, platform::PageAccess::Read);
      for (const std::string& pattern : patterns) {
        const SharedString SubStr(pattern);
        for (int32_t Offset = 1; Offset <= static_cast<int32_t>(N); ++Offset) {
          const ::testing::AssertionResult result =
              Gives(Entry(), SubStr.Handle(), chars, Offset, testing::ModelPosEx(pattern, text, Offset));
          if (result) continue;
          ADD_FAILURE() << "terminator " << static_cast<int>(terminator) << ": " << Describe(pattern, text, Offset)
                        << " " << result.message();
          if (++failures >= 10) return;
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Tarq, TarqFamilyTest, ::testing::ValuesIn(testing::FamilyEntries(TCandidateFamily::Tarq)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quarvel
