#include "sweep/SweepTexts.h"

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

namespace quarvel::sweep {
namespace {

constexpr uint64_t LETTERS = 25;  // 'a' .. 'y'
// One 64-bit draw gives 13 letters: 25^13 < 2^64.
constexpr int LETTERS_PER_DRAW = 13;

void FillLetters(std::mt19937_64& random, char* out, std::size_t count) {
  std::size_t written = 0;
  while (written < count) {
    uint64_t draw = random();
    for (int k = 0; k < LETTERS_PER_DRAW && written < count; ++k, draw /= LETTERS)
      out[written++] = static_cast<char>('a' + draw % LETTERS);
  }
}

// Uniform in first .. last.
std::size_t Between(std::mt19937_64& random, std::size_t first, std::size_t last) {
  return first + static_cast<std::size_t>(random() % (last - first + 1));
}

TSweepPattern Pattern(std::string_view bytes, int32_t expected, int64_t bytesExamined) {
  return {SharedString(bytes), expected, bytesExamined};
}

}  // namespace

TSweepText MakeSweepText(std::size_t size, TPatternKind kind, uint64_t seed) {
  std::mt19937_64 random(seed);
  TSweepText result;
  result.text = SharedString::OfLength(static_cast<int32_t>(size));
  char* chars = result.text.MutableChars();
  FillLetters(random, chars, size);
  // The one byte that occurs nowhere before it: every pattern that is a
  // suffix of the text then first occurs at the end.
  if (kind == TPatternKind::AtEnd) chars[size - 1] = RESERVED_BYTE;
  const std::string_view text = result.text.View();
  const auto total = static_cast<int64_t>(size);

  for (std::size_t length : PATTERN_LENGTHS) {
    if (length > size) break;
    switch (kind) {
      case TPatternKind::FirstAbsent: {
        std::string bytes(length, RESERVED_BYTE);
        FillLetters(random, bytes.data() + 1, length - 1);
        result.patterns.push_back(Pattern(bytes, 0, total));
        break;
      }
      case TPatternKind::FromText: {
        const std::size_t last = size - length;
        const std::size_t from = Between(random, std::min(size / 2, last), last);
        const std::string_view bytes = text.substr(from, length);
        // A short pattern recurs: it is found where it first occurs.
        const std::size_t found = text.find(bytes);
        result.patterns.push_back(
            Pattern(bytes, static_cast<int32_t>(found + 1), static_cast<int64_t>(found + length)));
        break;
      }
      case TPatternKind::AtEnd:
        result.patterns.push_back(Pattern(text.substr(size - length), static_cast<int32_t>(size - length + 1), total));
        break;
    }
  }
  return result;
}

}  // namespace quarvel::sweep
