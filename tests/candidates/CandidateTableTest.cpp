/*
 * Pins the table's index arithmetic: the reference comes first, then the copies of each group in
 * consecutive entries, so group and copy alone give an index. Other tests look up the described
 * algorithms in order, compare each row's family with its name prefix and expect an exception for
 * indexes outside the table. The last two run the library searches and the contract model over the
 * shared edge cases.
 */
#include "candidates/CandidateTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "candidates/PosExRTLUnit.h"
#include "candidates/SharedString.h"
#include "support/ContractChecker.h"

namespace quarvel {
namespace {

TEST(CandidateTable, EntryZeroIsTheReferenceAndGroupsFollowInCopyOrder) {
  // Fatal on mismatch, because the loops below compute indexes that are only meaningful when the
  // size fits this formula.
  ASSERT_EQ(CandidateEntries().size(), 1 + COPIES_PER_GROUP * CandidateGroups().size());
  EXPECT_EQ(CandidateEntry(0).name, "PosEx_RTLFixed");
  EXPECT_EQ(CandidateEntry(0).function, &PosEx_RTLFixed);
  EXPECT_EQ(CandidateEntry(0).facts.family, TCandidateFamily::Reference);
  for (std::size_t g = 0; g < CandidateGroups().size(); ++g)
    for (int copy = 0; copy < COPIES_PER_GROUP; ++copy) {
      // The 1 skips the reference entry. With four copies per group, copy 2 of group 1 would be
      // entry 1 + 1 * 4 + 2 = 7.
      const TCandidateEntry& entry = CandidateEntry(static_cast<int>(1 + g * COPIES_PER_GROUP) + copy);
      EXPECT_EQ(entry.name, std::string(CandidateGroups()[g].name) + "_" + COPY_SUFFIXES[copy]);
      EXPECT_EQ(entry.function, CandidateGroups()[g].copies[copy]);
      EXPECT_EQ(entry.facts.family, CandidateGroups()[g].facts.family);
    }
  // Two entries sharing one address collapse into one set element, so the sizes differ as soon as
  // any copy is not separate code.
  std::set<TPosExFunction> distinct;
  for (const TCandidateEntry& entry : CandidateEntries()) distinct.insert(entry.function);
  EXPECT_EQ(distinct.size(), CandidateEntries().size()) << "every entry is its own code";
}

// The described algorithms in their radio-group order. The table may hold
// more; these keep their order among them, and every entry's index follows
// from its group's place in the table.
constexpr const char* DESCRIBED_ORDER[] = {
    "PosEx_Vell_IA32_6",  "PosEx_Tarq_Pas_2",   "PosEx_Tarq_IA32_3",  "PosEx_Tarq_IA32_4",  "PosEx_Mox_IA32_1",
    "PosEx_Mox_IA32_2",   "PosEx_Mox_IA32_3",   "PosEx_Pirl_Pas_1",   "PosEx_Pirl_Pas_2",   "PosEx_Pirl_IA32_1",
    "PosEx_Pirl_IA32_2",  "PosEx_Pirl_SSE_1",   "PosEx_Pirl_SSE2_1",  "PosEx_Nolt_Pas_5",   "PosEx_Nolt_IA32_60",
    "PosEx_Nolt_IA32_61", "PosEx_Nolt_IA32_62", "PosEx_Nolt_IA32_63", "PosEx_Vell_IA32_7",  "PosEx_Vell_IA32_8",
};

TEST(CandidateTable, HoldsTheDescribedAlgorithmsInRadioGroupOrder) {
  std::size_t next = 0;  // where the search for the next described group starts
  for (const char* name : DESCRIBED_ORDER) {
    // Starting after the previous match lets extra groups be skipped, while a name that stands
    // earlier in the table is not found and fails.
    std::size_t g = next;
    while (g < CandidateGroups().size() && std::string_view(CandidateGroups()[g].name) != name) ++g;
    // Must stop the test here: on failure g equals the group count and the indexes computed from
    // it lie past the last entry.
    ASSERT_LT(g, CandidateGroups().size()) << name << " missing or out of order";
    for (int copy = 0; copy < COPIES_PER_GROUP; ++copy)
      EXPECT_EQ(CandidateEntry(static_cast<int>(1 + g * COPIES_PER_GROUP) + copy).name,
                std::string(name) + "_" + COPY_SUFFIXES[copy]);
    next = g + 1;
  }
  EXPECT_EQ(CandidateEntry(1).name, std::string(CandidateGroups().front().name) + "_a");
  EXPECT_EQ(CandidateEntries().back().name, std::string(CandidateGroups().back().name) + "_d");
}

// Each family's algorithms name the family: the rows that tell the tests
// which family cases to run agree with the names.
TEST(CandidateTable, RowsNameTheirFamily) {
  struct FamilyName {
    TCandidateFamily family;
    const char* prefix;
  };
  // Both Pirl families share a prefix, so a swap of scalar and vector goes unnoticed here.
  // Reference has no row, so a group marked with it fails the lookup.
  const FamilyName families[] = {
      {TCandidateFamily::Vell, "PosEx_Vell_"},         {TCandidateFamily::Tarq, "PosEx_Tarq_"},
      {TCandidateFamily::Mox, "PosEx_Mox_"},           {TCandidateFamily::PirlScalar, "PosEx_Pirl_"},
      {TCandidateFamily::PirlVector, "PosEx_Pirl_"},   {TCandidateFamily::Nolt, "PosEx_Nolt_"},
  };
  for (const TCandidateGroup& group : CandidateGroups()) {
    const FamilyName* row = nullptr;
    for (const FamilyName& f : families)
      if (f.family == group.facts.family) row = &f;
    ASSERT_NE(row, nullptr) << group.name << " belongs to no family";
    EXPECT_TRUE(std::string_view(group.name).starts_with(row->prefix)) << group.name;
  }
}

TEST(CandidateTable, LookupOutsideTheTableRaises) {
  const int count = static_cast<int>(CandidateEntries().size());
  // Valid indexes run from 0 to count - 1, so these are the nearest misses on both sides and one
  // further.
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
    // Pos takes no Offset, so the model is asked from 1 instead of using row.expected: for "a" in
    // "aba" a row with Offset 2 would expect 3, but Pos returns 1.
    EXPECT_EQ(Pos(SubStr.Handle(), S.Handle()), testing::ModelPosEx(row.SubStr, row.S, 1)) << row.why;
  }
}

TEST(ContractModel, AgreesWithEveryEdgeCase) {
  for (const testing::ContractCase& row : testing::ContractEdgeCases())
    EXPECT_EQ(testing::ModelPosEx(row.SubStr, row.S, row.Offset), row.expected) << row.why;
}

}  // namespace
}  // namespace quarvel
