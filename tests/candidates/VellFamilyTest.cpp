// The Vell family against the cases its word scan makes delicate: the
// zero-byte test and its false flags, hits at every byte of a word, the
// three ends of scan (the end-of-scan word reaching into the length field
// for short texts), the 16- and 32-bit verification of every length class,
// and empty arguments. The folded entry test and the fit test at both ends
// of the 32-bit range, refusing before any character is read, and the
// caller's registers are checked for every entry by the contract test.
#include <gtest/gtest.h>

#include <climits>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/CandidateTable.h"
#include "candidates/SharedString.h"
#include "platform/FaultGuard.h"
#include "support/ContractChecker.h"
#include "support/FamilyEntries.h"

namespace quarvel {
namespace {

using namespace std::string_literals;

struct VellCase {
  std::string SubStr;
  std::string S;
  int32_t Offset;
  int32_t expected;
  const char* why;
};

const std::vector<VellCase>& VellCases() {
  static const std::vector<VellCase> cases = {
      // Entry and fit tests.
      {"a", "abc", 0, 0, "Offset 0"},
      {"a", "abc", -22, 0, "negative Offset"},
      {"abc", "abcabc", INT32_MAX - 1, 0, "Offset - 1 + L beyond the largest signed value"},
      {"abc", "abcabc", INT32_MAX - 2, 0, "Offset - 1 + L is exactly the largest signed value"},
      {"kip", "abcdefghkip", 9, 9, "the first candidate is the last one"},

      // Short texts: the end-of-scan word starts in the length field.
      {"a", "ab", 1, 1, "short text, hit on byte 1"},
      {"a", "ab", 2, 0, "short text, hit before p"},
      {"x", "x", 1, 1, "one-byte text"},
      {"\0"s, "\1"s, 1, 0, "one-byte text, only the length field holds zeros"},
      {"c", "abc", 1, 3, "three-byte text, hit on byte N"},

      // Hits at each byte of a word in the main scan.
      {"a", "abcdefghij", 1, 1, "byte 0 of the first word"},
      {"b", "abcdefghij", 1, 2, "byte 1 of the first word"},
      {"c", "abcdefghij", 1, 3, "byte 2 of the first word"},
      {"d", "abcdefghij", 1, 4, "byte 3 of the first word"},
      {"e", "abcdefghij", 1, 5, "byte 0 of the second word"},
      {"h", "abcdefghijkl", 2, 8, "byte 2 of a word that starts at Offset"},

      // Each end of scan, and hits on byte N through each of its paths.
      {"e", "abcdefgh", 1, 5, "end of scan, hit at p"},
      {"f", "abcdefgh", 1, 6, "end of scan, hit at p + 1"},
      {"g", "abcdefgh", 1, 7, "end of scan, hit at p + 2"},
      {"h", "abcdefgh", 1, 8, "end of scan, byte N inferred"},
      {"h", "abcdefgh", 6, 8, "end of scan from p = N - 2, hit at p + 2"},
      {"e", "abcdefg", 6, 0, "the end word flags only a byte before p"},
      {"a", "xa``", 3, 0, "false flags above an equal byte before p"},
      {"a", "xxxa``", 5, 0, "false flags above an equal byte before p, p + 2 beyond N"},
      {"a", "xa```", 3, 0, "false flags above an equal byte before p, p + 2 = N"},
      {"xa", "aaaa", 1, 0, "failed hits up to byte N, then p passes it"},

      // False flags of the zero-byte test above a true equality.
      {"xa", "xxa`xxxx", 1, 2, "the byte after the equal byte is flagged falsely"},
      {"\x80", "\0\x7f\x81\x80"s, 1, 4, "byte 0x80 and its neighbours"},
      {"\xff", "\xfe\xfe\xfe\xfe\xff", 1, 5, "byte 0xff after 0xfe bytes"},
      {"\0"s, "abcd\0efgh"s, 1, 5, "the zero byte in the main scan"},

      // Verification of every length class, matches and near misses.
      {"q", "abcdefghiq", 1, 10, "length 1"},
      {"ab", "xbxbab", 1, 5, "length 2 after failed hits"},
      {"abc", "xbcabc", 1, 4, "length 3, first byte differs"},
      {"abc", "aXcabc", 1, 4, "length 3, second byte differs"},
      {"abcd", "Xbcdabcd", 1, 5, "length 4, first byte differs"},
      {"abcd", "abXdabcd", 1, 5, "length 4, third byte differs"},
      {"abcde", "xbcdeabcde", 1, 6, "length 5, the front word differs"},
      {"abcde", "abXdeabcde", 1, 6, "length 5, the last four differ"},
      {"abcdefgh", "Xbcdefghabcdefgh", 1, 9, "length 8, the front word differs"},
      {"abcdefgh", "abcdXfghabcdefgh", 1, 9, "length 8, the last four differ"},
      {"abcdefghi", "abcXefghiabcdefghi", 1, 10, "length 9, matches in its last four bytes first"},
      {"abcdefghi", "abcdXfghiabcdefghi", 1, 10, "length 9, only the second front word differs"},
      {"abcdefghi", "xabcdefghi", 1, 2, "length 9 in the end of scan"},
      {"abcdefghijklm", "abcdefghXjklmabcdefghijklm", 1, 14, "length 13, only the third front word differs"},
  };
  return cases;
}

int32_t CallCandidate(TPosExFunction candidate, CountedString SubStr, CountedString S, int32_t Offset,
                    std::string& fault) {
  try {
    return platform::CallGuarded([&] { return candidate(SubStr, S, Offset); });
  } catch (const std::exception& error) {
    fault = error.what();
    return -1;
  }
}

class VellFamilyTest : public ::testing::TestWithParam<TCandidateEntry> {
 protected:
  const TCandidateEntry& Entry() const { return GetParam(); }
};

TEST_P(VellFamilyTest, FindsTheFirstOccurrence) {
  for (const VellCase& row : VellCases()) {
    SharedString SubStr(row.SubStr), S(row.S);
    std::string fault;
    const int32_t result = CallCandidate(Entry().function, SubStr.Handle(), S.Handle(), row.Offset, fault);
    EXPECT_TRUE(fault.empty() && result == row.expected)
        << row.why << ": PosEx(\"" << testing::DescribeBytes(row.SubStr) << "\", \""
        << testing::DescribeBytes(row.S) << "\", " << row.Offset << ") "
        << (fault.empty() ? "gave " + std::to_string(result) : "raised " + fault) << ", expected "
        << row.expected;
  }
}

TEST_P(VellFamilyTest, RejectsEmptyArguments) {
  SharedString text("zz"), pattern("z");
  SharedString emptiedPattern("zz"), emptiedText("z");
  emptiedPattern.WriteLengthField(0);
  emptiedText.WriteLengthField(0);
  struct Row {
    CountedString SubStr;
    CountedString S;
    const char* why;
  };
  const Row rows[] = {
      {nullptr, text.Handle(), "null SubStr"},
      {pattern.Handle(), nullptr, "null S"},
      {nullptr, nullptr, "both null"},
      {emptiedPattern.Handle(), text.Handle(), "SubStr with length field 0"},
      {pattern.Handle(), emptiedText.Handle(), "S with length field 0, its byte still there"},
  };
  for (const Row& row : rows)
    for (int32_t offset : {1, 2, 0, INT32_MIN}) {
      std::string fault;
      EXPECT_EQ(CallCandidate(Entry().function, row.SubStr, row.S, offset, fault), 0)
          << row.why << " from " << offset << " " << fault;
    }
}

TEST_P(VellFamilyTest, SameObjectAsBothArguments) {
  SharedString same("abcdefghij");
  std::string fault;
  EXPECT_EQ(CallCandidate(Entry().function, same.Handle(), same.Handle(), 1, fault), 1) << fault;
  EXPECT_EQ(CallCandidate(Entry().function, same.Handle(), same.Handle(), 2, fault), 0) << fault;
}

INSTANTIATE_TEST_SUITE_P(Copies, VellFamilyTest, ::testing::ValuesIn(testing::FamilyEntries(TCandidateFamily::Vell)),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quarvel
