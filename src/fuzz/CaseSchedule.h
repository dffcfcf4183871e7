// The schedule of a fuzz run: the classes of text and pattern lengths the
// cases are drawn from, how often each comes up, and the kinds of case. Text
// lengths go by octaves from 0 to 1 MiB, so every power of two lies at the
// top of one class and its neighbours at the ends of two; a length is
// uniform within its class most of the time and at a power of two, one off
// it or next to a vector loop's threshold otherwise. Long classes come up
// less often in proportion to their length, so that each costs about the
// same time and the default million cases reach every one of them many
// times over. Every generated case carries a label (its kind, where a
// planted pattern lies, its length classes) that the run counts and a
// report prints.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/CaseKinds.h"

namespace quarvel::fuzz {

struct TLengthClass {
  std::size_t low, high;  // the lengths of the class, both included
  uint32_t weight;        // how often it comes up, against the sum of its table's weights
};

// 0, 1, 2, 3-4, 5-8, ..., 524289-1048576.
inline constexpr std::size_t TEXT_CLASS_COUNT = 22;
// 1, 2-4, 5-16, 17-64, 65-256, 257-512, 513-1024, 1025-4096.
inline constexpr std::size_t PATTERN_CLASS_COUNT = 8;

const std::array<TLengthClass, TEXT_CLASS_COUNT>& TextClasses();
const std::array<TLengthClass, PATTERN_CLASS_COUNT>& PatternClasses();

// The longest pattern a planted match has.
inline constexpr std::size_t LONGEST_PLANTED_PATTERN = 4096;
// A text of this many starts is long enough for the two-stream loop of a
// vector candidate; the schedule puts lengths right around it.
inline constexpr std::size_t TWO_STREAM_STARTS = 256 * 1024;

// "1025-2048", "0".
std::string ClassName(const TLengthClass& lengthClass);
// The class of a text length (lengths past the last class count in it).
std::size_t TextClassOf(std::size_t length);

// Where a planted pattern, or a near-miss's, was copied from, and which
// byte a near-miss changed.
enum class TPlantPlace : uint8_t { None, First, Last, Anywhere };

struct TCaseLabel {
  uint8_t kind = 0;  // its row of CaseKinds()
  TPlantPlace place = TPlantPlace::None;   // the start the pattern came from
  TPlantPlace changed = TPlantPlace::None;  // a near-miss's changed byte: the first, the last or another
  uint8_t textClass = 0;
};

// "near_miss", "first", ... as files and reports write them.
const char* CaseKindName(uint8_t kind);
const char* PlantPlaceName(TPlantPlace place);

// How many cases of a run fell in each text class.
using TClassCounts = std::array<uint64_t, TEXT_CLASS_COUNT>;

}  // namespace quarvel::fuzz
