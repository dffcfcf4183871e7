// Every group's four copies lie on the residues 0, 4, 8 and 12 modulo 16 and
// are the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>

#include "candidates/CandidateTable.h"
#include "support/ElfSymbols.h"

namespace quarvel {
namespace {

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
    EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(group.copies[0]),
                          reinterpret_cast<const void*>(group.copies[copy]), *size),
              0)
        << name << " differs from " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Groups, PlacementTest, ::testing::Range<std::size_t>(0, CandidateGroups().size()),
                         [](const auto& info) { return std::string(CandidateGroups()[info.param].name); });

}  // namespace
}  // namespace quarvel
