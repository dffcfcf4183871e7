// What a size sweep measures: the text sizes (16 bytes to 16 MiB, each four
// times the last), the pattern lengths tried at every size, the three kinds
// of pattern and the three states a text is searched in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarvel::sweep {

inline constexpr std::size_t SMALLEST_SIZE = 16;
inline constexpr std::size_t LARGEST_SIZE = std::size_t{16} << 20;
inline constexpr std::size_t SIZE_STEP = 4;

// Every length up to the text's size is tried; longer ones are left out.
inline constexpr std::size_t PATTERN_LENGTHS[] = {1, 2, 4, 8, 16, 32, 64};

enum class TPatternKind {
  FirstAbsent,  // the pattern's first byte occurs nowhere in the text: no match, every byte read
  FromText,     // copied from the text's second half: found at its first occurrence, after partial matches
  AtEnd,        // planted once at the very end: partial matches all along, the one match last
};
inline constexpr TPatternKind PATTERN_KINDS[] = {TPatternKind::FirstAbsent, TPatternKind::FromText,
                                                 TPatternKind::AtEnd};

enum class TTextState {
  Warm,       // one text searched again and again
  Cold,       // copies of the text rotated over more memory than the last-level cache holds
  Untrained,  // several texts, their pairs called in a random order the branch predictor cannot learn
};
inline constexpr TTextState TEXT_STATES[] = {TTextState::Warm, TTextState::Cold, TTextState::Untrained};

// The names the results use: "first_absent", "from_text", "at_end";
// "warm", "cold", "untrained".
std::string KindName(TPatternKind kind);
std::string StateName(TTextState state);

// The sizes of the series SMALLEST_SIZE, * SIZE_STEP, ... LARGEST_SIZE that
// lie in smallest .. largest. Raises std::invalid_argument naming the range
// when none does.
std::vector<std::size_t> SweepSizes(std::size_t smallest = SMALLEST_SIZE, std::size_t largest = LARGEST_SIZE);

// "16 B", "4 KiB", "16 MiB": a size of the series for a person.
std::string SizeText(std::size_t bytes);


}  // namespace quarvel::sweep
