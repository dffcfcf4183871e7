/*
 * Holds the weighted length tables that the case generator draws from, and the names and class
 * lookup used for labels. The draws walk a table from its first row and the lookup stops at the
 * first class that fits, so rows must stay in ascending order without gaps.
 */
#include "fuzz/CaseSchedule.h"

namespace quarvel::fuzz {
namespace {

// Classes up to 1 KiB share most of the cases; from there on a class of
// lengths up to 2^k comes up 2^(24-k) times in 2^20 cases, about 16 bytes
// of text per case for each class.
constexpr std::array<TLengthClass, TEXT_CLASS_COUNT> TEXT_CLASSES{{
    {0, 0, 25800},
    {1, 1, 41280},
    {2, 2, 41280},
    {3, 4, 61920},
    {5, 8, 113520},
    {9, 16, 144480},
    {17, 32, 155008},
    {33, 64, 144480},
    {65, 128, 113520},
    {129, 256, 82560},
    {257, 512, 61920},
    {513, 1024, 46440},
    {1025, 2048, 1u << 13},
    {2049, 4096, 1u << 12},
    {4097, 8192, 1u << 11},
    {8193, 16384, 1u << 10},
    {16385, 32768, 1u << 9},
    {32769, 65536, 1u << 8},
    {65537, 131072, 1u << 7},
    {131073, 262144, 1u << 6},
    {262145, 524288, 1u << 5},
    {524289, 1048576, 1u << 4},
}};

constexpr uint32_t WeightSum(const auto& classes) {
  uint32_t sum = 0;
  for (const TLengthClass& c : classes) sum += c.weight;
  return sum;
}
// The classes up to 1024 sum to 1032208 and the ten above to 16368, together 1048576, so raising
// one weight means lowering another.
static_assert(WeightSum(TEXT_CLASSES) == 1u << 20);

// PatternLength uses only the leading rows whose low fits: for at most 20 bytes, the first four,
// with 17-64 cut to 17-20.
constexpr std::array<TLengthClass, PATTERN_CLASS_COUNT> PATTERN_CLASSES{{
    {1, 1, 120},
    {2, 4, 200},
    {5, 16, 250},
    {17, 64, 200},
    {65, 256, 110},
    {257, 512, 50},
    {513, 1024, 40},
    {1025, LONGEST_PLANTED_PATTERN, 30},
}};

}  // namespace

const std::array<TLengthClass, TEXT_CLASS_COUNT>& TextClasses() { return TEXT_CLASSES; }
const std::array<TLengthClass, PATTERN_CLASS_COUNT>& PatternClasses() { return PATTERN_CLASSES; }

std::string ClassName(const TLengthClass& lengthClass) {
  if (lengthClass.low == lengthClass.high) return std::to_string(lengthClass.low);
  return std::to_string(lengthClass.low) + "-" + std::to_string(lengthClass.high);
}

// Generate asks this of the finished text, since PlantPattern may have moved its length out of the
// class drawn; 1025 gives row 12.
std::size_t TextClassOf(std::size_t length) {
  for (std::size_t i = 0; i < TEXT_CLASS_COUNT; ++i)
    if (length <= TEXT_CLASSES[i].high) return i;
  return TEXT_CLASS_COUNT - 1;
}

const char* PlantPlaceName(TPlantPlace place) {
  switch (place) {
    case TPlantPlace::None: return "none";
    case TPlantPlace::First: return "first";
    case TPlantPlace::Last: return "last";
    case TPlantPlace::Anywhere: return "anywhere";
  }
  return "";
}

}  // namespace quarvel::fuzz
