// Every group's four copies lie on the residues 0, 4, 8 and 12 modulo 16 and
// are the same bytes, except for the few groups whose code refers to data of
// its own copy: there the copies may differ in as many bytes as the group's
// row allows for that reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "candidates/CandidateTable.h"
#include "support/ElfSymbols.h"

namespace quarvel {
namespace {

std::size_t DifferingBytes(TPosExFunction first, TPosExFunction other, std::size_t size) {
  const auto* left = reinterpret_cast<const unsigned char*>(first);
  const auto* right = reinterpret_cast<const unsigned char*>(other);
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) count += left[i] != right[i];
  return count;
}

class PlacementTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PlacementTest, CopiesCoverTheFourResiduesWithIdenticalCode) {
  const TCandidateGroup& group = CandidateGroups()[GetParam()];
  std::set<std::uintptr_t> residues;
  for (TPosExFunction copy : group.copies) residues.insert(reinterpret_cast<std::uintptr_t>(copy) % 16);
  EXPECT_EQ(residues, (std::set<std::uintptr_t>{0, 4, 8, 12}));

  const std::string first = std::string(group.name) + "_a";
  const auto size = testing::FunctionSymbolSize(first);
  ASSERT_TRUE(size.has_value()) << first << " has no symbol";
  ASSERT_GT(*size, 0u);
  for (int copy = 1; copy < COPIES_PER_GROUP; ++copy) {
    const std::string name = std::string(group.name) + "_" + COPY_SUFFIXES[copy];
    EXPECT_EQ(testing::FunctionSymbolSize(name), size) << name;
    EXPECT_LE(DifferingBytes(group.copies[0], group.copies[copy], *size), group.facts.copyBytesMayDiffer)
        << name << " differs from " << first << " in more bytes than its row allows";
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, PlacementTest, ::testing::Range<std::size_t>(0, CandidateGroups().size()),
                         [](const auto& info) { return std::string(CandidateGroups()[info.param].name); });

}  // namespace
}  // namespace quarvel
