#include "candidates/CandidateTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <exception>
#include <set>

#include "candidates/PosExRTLUnit.h"
#include "candidates/SharedString.h"
#include "platform/FaultGuard.h"
#include "support/ContractChecker.h"
#include "support/UnreadableCharacters.h"

namespace quarvel {
namespace {

TEST(CandidateTable, EntryZeroIsTheReferenceAndGroupsFollowInCopyOrder) {
  ASSERT_EQ(CandidateEntries().size(), 1 + COPIES_PER_GROUP * CandidateGroups().size());
  EXPECT_EQ(CandidateEntry(0).name, "PosEx_RTLFixed");
  EXPECT_EQ(CandidateEntry(0).function, &PosEx_RTLFixed);
  for (std::size_t g = 0; g < CandidateGroups().size(); ++g)
    for (int copy = 0; copy < COPIES_PER_GROUP; ++copy) {
      const TCandidateEntry& entry = CandidateEntry(static_cast<int>(1 + g * COPIES_PER_GROUP) + copy);
      EXPECT_EQ(entry.name, std::string(CandidateGroups()[g].name) + "_" + COPY_SUFFIXES[copy]);
      EXPECT_EQ(entry.function, CandidateGroups()[g].copies[copy]);
    }
  std::set<TPosExFunction> distinct;
  for (const TCandidateEntry& entry : CandidateEntries()) distinct.insert(entry.function);
  EXPECT_EQ(distinct.size(), CandidateEntries().size()) << "every entry is its own code";
}

// The radio-group order: each group's first index and name.
struct TExpectedGroup {
  int firstIndex;
  const char* name;
};
constexpr TExpectedGroup EXPECTED_ORDER[] = {
    {1, "PosEx_Vell_IA32_6"},   {5, "PosEx_Tarq_Pas_2"},    {9, "PosEx_Tarq_IA32_3"},  {13, "PosEx_Tarq_IA32_4"},
    {17, "PosEx_Mox_IA32_1"},   {21, "PosEx_Mox_IA32_2"},   {25, "PosEx_Mox_IA32_3"},  {29, "PosEx_Pirl_Pas_1"},
    {33, "PosEx_Pirl_Pas_2"},   {37, "PosEx_Pirl_IA32_1"},  {41, "PosEx_Pirl_IA32_2"}, {45, "PosEx_Pirl_SSE_1"},
    {49, "PosEx_Pirl_SSE2_1"},  {53, "PosEx_Nolt_Pas_5"},   {57, "PosEx_Nolt_IA32_60"}, {61, "PosEx_Nolt_IA32_61"},
    {65, "PosEx_Nolt_IA32_62"}, {69, "PosEx_Nolt_IA32_63"}, {73, "PosEx_Vell_IA32_7"}, {77, "PosEx_Vell_IA32_8"},
};

TEST(CandidateTable, HoldsAll81EntriesInRadioGroupOrder) {
  ASSERT_EQ(CandidateEntries().size(), 81u);
  for (const TExpectedGroup& group : EXPECTED_ORDER)
    for (int copy = 0; copy < COPIES_PER_GROUP; ++copy)
      EXPECT_EQ(CandidateEntry(group.firstIndex + copy).name, std::string(group.name) + "_" + COPY_SUFFIXES[copy]);
  EXPECT_EQ(CandidateEntry(1).name, "PosEx_Vell_IA32_6_a");
  EXPECT_EQ(CandidateEntry(80).name, "PosEx_Vell_IA32_8_d");
}

TEST(CandidateTable, LookupOutsideTheTableRaises) {
  const int count = static_cast<int>(CandidateEntries().size());
  for (int index : {-1, count, count + 1}) {
    try {
      CandidateEntry(index);
      ADD_FAILURE() << "index " << index;
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "Invalid function number");
    }
  }
}

TEST(RuntimeLibrarySearches, PosAndRtlPosExMeetTheContract) {
  EXPECT_TRUE(testing::CheckContract(&RtlPosEx).empty());
  for (const testing::ContractCase& row : testing::ContractEdgeCases()) {
    SharedString SubStr(row.SubStr), S(row.S);
    EXPECT_EQ(Pos(SubStr.Handle(), S.Handle()), testing::ModelPosEx(row.SubStr, row.S, 1)) << row.why;
  }
}

// The length and Offset checks, and the bound of the scan, come before any
// read of S: its characters lie in an inaccessible page here.
TEST(ReferenceCandidate, RefusesBeforeReadingTheText) {
  struct Row {
    int32_t L;
    int32_t N;
    int32_t Offset;
    const char* why;
  };
  const Row rows[] = {
      {0, 5, 1, "SubStr with length field 0"},
      {2, 5, 0, "Offset 0"},
      {2, 5, INT32_MIN, "the smallest Offset"},
      {2, 5, 6, "Offset beyond the last start"},
      {2, 5, INT32_MAX, "the largest Offset"},
      {6, 5, 1, "SubStr longer than S, from Offset 1"},
      {6, 5, 2, "SubStr longer than S"},
      {2, 0, 1, "S with length field 0"},
  };
  for (const Row& row : rows) {
    SharedString SubStr(std::string(static_cast<std::size_t>(row.L > 0 ? row.L : 1), 'a'));
    if (row.L == 0) SubStr.WriteLengthField(0);
    testing::UnreadableCharacters text;
    const CountedString S = text.WithLength(row.N);
    try {
      EXPECT_EQ(platform::CallGuarded([&] { return PosEx_RTLFixed(SubStr.Handle(), S, row.Offset); }), 0)
          << row.why;
    } catch (const std::exception& fault) {
      ADD_FAILURE() << row.why << ": S was read (" << fault.what() << ")";
    }
  }
}

TEST(ContractModel, AgreesWithEveryEdgeCase) {
  for (const testing::ContractCase& row : testing::ContractEdgeCases())
    EXPECT_EQ(testing::ModelPosEx(row.SubStr, row.S, row.Offset), row.expected) << row.why;
}

}  // namespace
}  // namespace quarvel
