// A case while its kind makes it (kinds/*.cpp, one row each in
// CaseKinds.def), and the draws the kinds share: alphabets, pattern
// lengths, random and repeated bytes, and a pattern copied from the text.
// Every draw comes from the case's own random sequence, in a fixed order,
// so that a seed and a case number give the same case on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/CaseGenerator.h"
#include "fuzz/CaseSchedule.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::fuzz {

struct TAlphabet {
  unsigned char letters[4] = {};
  uint32_t count = 0;  // 0: every byte value

  unsigned char Pick(TFuzzRandom& random) const {
    return count == 0 ? static_cast<unsigned char>(random.Next() >> 56) : letters[random.Below(count)];
  }
};

struct TCaseDraft {
  TFuzzRandom& random;
  const TAlphabet alphabet;
  // The length the text gets from FillText; a kind that copies its
  // pattern from the text may move it first.
  std::size_t textLength;
  const bool longText;
  TFuzzCase& fuzzCase;
  TCaseLabel& label;
  // The 1-based start a pattern was copied from, near which some Offsets
  // are drawn.
  std::size_t plantedAt = 1;

  // The text, textLength bytes of the alphabet; a long text is now and
  // then a short block repeated.
  void FillText();
};

// A text length by the schedule's classes.
std::size_t TextLength(TFuzzRandom& random);
// A pattern length from the classes that fit in most (at least 1).
std::size_t PatternLength(TFuzzRandom& random, std::size_t most);

// length bytes of the alphabet, eight from each draw.
void FillRandom(TFuzzRandom& random, const TAlphabet& alphabet, std::string& out, std::size_t length);

// out made length bytes long by repeating its first block bytes.
void RepeatBlock(std::string& out, std::size_t block, std::size_t length);

// The pattern copied from the text at the first, the last or any start:
// draws the pattern's length, the text (around the two-stream threshold
// now and then) and the start, and labels where it came from.
void PlantPattern(TCaseDraft& draft);

}  // namespace quarvel::fuzz
