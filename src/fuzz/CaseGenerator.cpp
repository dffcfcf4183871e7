#include "fuzz/CaseGenerator.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <span>
#include <string>

#include "fuzz/CaseArena.h"

namespace quarvel::fuzz {
namespace {

// The finaliser of SplitMix64: every bit of the input reaches every bit of
// the output, so neighbouring case numbers start unrelated sequences.
uint64_t Mix(uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9ull;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// Texts longer than this are long: mostly of every byte value, now and then
// a short block repeated.
constexpr std::size_t LONG_TEXT = 1024;

struct TAlphabet {
  unsigned char letters[4];
  uint32_t count = 0;  // 0: every byte value

  unsigned char Pick(TFuzzRandom& random) const {
    return count == 0 ? static_cast<unsigned char>(random.Next() >> 56) : letters[random.Below(count)];
  }
};

TAlphabet PickAlphabet(TFuzzRandom& random) {
  TAlphabet alphabet;
  if (random.OneIn(4)) return alphabet;
  alphabet.count = 1 + random.Below(4);
  // Plain letters half the time, arbitrary bytes (zero among them) otherwise.
  const bool letters = random.OneIn(2);
  for (uint32_t i = 0; i < alphabet.count; ++i) {
    unsigned char letter;
    bool fresh;
    do {
      letter = letters ? static_cast<unsigned char>('a' + random.Below(26))
                       : static_cast<unsigned char>(random.OneIn(3) ? 0 : random.Next() >> 56);
      fresh = std::find(alphabet.letters, alphabet.letters + i, letter) == alphabet.letters + i;
    } while (!fresh);
    alphabet.letters[i] = letter;
  }
  return alphabet;
}

// One of the first count classes, by their weights.
std::size_t PickClass(TFuzzRandom& random, std::span<const TLengthClass> classes, std::size_t count) {
  uint32_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += classes[i].weight;
  uint32_t roll = random.Below(total);
  for (std::size_t i = 0;; ++i) {
    if (roll < classes[i].weight || i + 1 == count) return i;
    roll -= classes[i].weight;
  }
}

// A length of the class: uniform most of the time, else one of its ends or
// one next to them (a power of two, one below it, one above the last).
std::size_t LengthIn(TFuzzRandom& random, const TLengthClass& lengthClass) {
  const auto span = static_cast<uint32_t>(lengthClass.high - lengthClass.low + 1);
  if (span <= 4 || !random.OneIn(3)) return lengthClass.low + random.Below(span);
  const std::size_t ends[] = {lengthClass.low, lengthClass.low + 1, lengthClass.high - 1, lengthClass.high};
  return ends[random.Below(4)];
}

std::size_t TextLength(TFuzzRandom& random) {
  return LengthIn(random, TextClasses()[PickClass(random, TextClasses(), TEXT_CLASS_COUNT)]);
}

// A pattern length from the classes that fit in most (at least 1).
std::size_t PatternLength(TFuzzRandom& random, std::size_t most) {
  const auto& classes = PatternClasses();
  std::size_t fitting = 1;
  while (fitting < PATTERN_CLASS_COUNT && classes[fitting].low <= most) ++fitting;
  TLengthClass picked = classes[PickClass(random, classes, fitting)];
  picked.high = std::max(picked.low, std::min(picked.high, most));
  return LengthIn(random, picked);
}

// Eight bytes from each draw: every byte value, or a letter picked by the
// draw's byte scaled to the alphabet.
void FillRandom(TFuzzRandom& random, const TAlphabet& alphabet, std::string& out, std::size_t length) {
  out.resize(length);
  if (alphabet.count == 0) {
    for (std::size_t at = 0; at < length; at += 8) {
      const uint64_t bits = random.Next();
      std::memcpy(out.data() + at, &bits, std::min<std::size_t>(8, length - at));
    }
    return;
  }
  for (std::size_t at = 0; at < length; at += 8) {
    uint64_t bits = random.Next();
    const std::size_t end = std::min(length, at + 8);
    for (std::size_t i = at; i < end; ++i, bits >>= 8) {
      const auto byte = static_cast<uint32_t>(bits & 0xFF);
      out[i] = static_cast<char>(alphabet.letters[byte * alphabet.count >> 8]);
    }
  }
}

// out made length bytes long by repeating its first block bytes.
void RepeatBlock(std::string& out, std::size_t block, std::size_t length) {
  out.resize(length);
  for (std::size_t done = block; done < length && block > 0;) {
    const std::size_t copy = std::min(done, length - done);
    std::memcpy(out.data() + done, out.data(), copy);
    done += copy;
  }
}

// A long text: a short random block repeated, every start almost a match of
// any pattern of its letters.
void FillRepeating(TFuzzRandom& random, const TAlphabet& alphabet, std::string& out, std::size_t length) {
  const std::size_t block = std::min<std::size_t>(length, 1 + random.Below(64));
  FillRandom(random, alphabet, out, block);
  RepeatBlock(out, block, length);
}

// Changes one byte of the pattern, the first, the last or any: a single
// bit half the time, another letter of the alphabet otherwise.
TPlantPlace MakeNearMiss(TFuzzRandom& random, const TAlphabet& alphabet, std::string& pattern) {
  const auto last = static_cast<uint32_t>(pattern.size() - 1);
  const uint32_t where = random.Below(4);
  const uint32_t at = where == 0 ? 0 : where == 1 ? last : random.Below(last + 1);
  char& victim = pattern[at];
  if (random.OneIn(2) || alphabet.count == 1) {
    victim = static_cast<char>(victim ^ (1u << random.Below(8)));
  } else {
    const char before = victim;
    while (victim == before) victim = static_cast<char>(alphabet.Pick(random));
  }
  return at == 0 ? TPlantPlace::First : at == last ? TPlantPlace::Last : TPlantPlace::Anywhere;
}

// A text made of one short prefix repeated, and a pattern of that prefix
// repeated and ended by another letter: every start looks like a match
// until late. Half the time the pattern is planted at the end.
void MakeRepeatedPrefix(TFuzzRandom& random, const TAlphabet& alphabet, std::string& pattern, std::string& text,
                        std::size_t length) {
  std::string prefix;
  FillRandom(random, alphabet, prefix, 1 + random.Below(4));
  text = prefix;
  RepeatBlock(text, prefix.size(), length);
  pattern.clear();
  const uint32_t repeats = 1 + random.Below(8);
  for (uint32_t i = 0; i < repeats; ++i) pattern += prefix;
  pattern += static_cast<char>(alphabet.Pick(random));
  if (random.OneIn(2) && pattern.size() <= text.size())
    text.replace(text.size() - pattern.size(), pattern.size(), pattern);
}

// A long text gets an Offset that lets the search run through it 4 times
// in 5: 1, on the planted start or up to a few starts before it.
int32_t PickOffset(TFuzzRandom& random, std::size_t m, std::size_t n, std::size_t plantedAt, bool longText) {
  const auto length = static_cast<int64_t>(m);
  const int64_t lastStart = length - static_cast<int64_t>(n) + 1;
  int64_t offset = 1;
  if (longText && !random.OneIn(5)) {
    const uint32_t before = random.Below(4) == 0 ? random.Below(static_cast<uint32_t>(plantedAt)) : 0;
    return random.OneIn(2) ? 1 : static_cast<int32_t>(plantedAt - before);
  }
  switch (random.Below(20)) {
    case 0: case 1: case 2: case 3: case 4: case 5: offset = 1; break;
    case 6: case 7: case 8: case 9: offset = 1 + random.Below(static_cast<uint32_t>(m) + 2); break;
    case 10: case 11: offset = lastStart - 2 + random.Below(5); break;
    case 12: offset = static_cast<int64_t>(plantedAt) + random.Below(3); break;
    case 13: offset = length + 1 + random.Below(random.OneIn(4) ? 1u << 20 : 8); break;
    case 14: case 15: {
      const int32_t low[] = {0, -1, INT32_MIN, INT32_MIN + 1, -static_cast<int32_t>(random.Below(1000)) - 2};
      offset = low[random.Below(5)];
      break;
    }
    default: offset = INT32_MAX - static_cast<int64_t>(random.Below(static_cast<uint32_t>(m + n) + 8)); break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX));
}

TStringPlacement PickPlacement(TFuzzRandom& random, const std::string& pattern) {
  TStringPlacement placement;
  const uint32_t edge = random.Below(20);
  placement.edge = edge < 6    ? TEdge::Inside
                   : edge < 11 ? TEdge::AfterGuard
                   : edge < 15 ? TEdge::BeforeGuard
                               : TEdge::TightBeforeGuard;
  placement.residue = static_cast<uint8_t>(random.Below(64));
  if (!random.OneIn(2)) {
    // Not zero: a byte that would complete a match if it counted.
    const uint32_t pick = random.Below(3);
    placement.terminator = pattern.empty() || pick == 2 ? static_cast<uint8_t>(random.Next() >> 56)
                           : pick == 0                  ? static_cast<uint8_t>(pattern.front())
                                                        : static_cast<uint8_t>(pattern.back());
  }
  // A constant string half the time, else a count as a heap string has.
  const uint32_t count = random.Below(10);
  placement.refCount = count < 5 ? -1 : count < 8 ? 1 : static_cast<int32_t>(2 + random.Below(1000));
  const uint32_t form = random.Below(50);
  placement.form = form == 0 ? TStringForm::Null : form < 3 ? TStringForm::ZeroLengthField : TStringForm::Counted;
  return placement;
}

}  // namespace

uint64_t TFuzzRandom::Next() {
  state_ += 0xA0761D6478BD642Full;
  const __uint128_t product = static_cast<__uint128_t>(state_) * (state_ ^ 0xE7037ED1A0B428DBull);
  return static_cast<uint64_t>(product >> 64) ^ static_cast<uint64_t>(product);
}

TCaseLabel TCaseGenerator::Generate(uint64_t index, TFuzzCase& fuzzCase) const {
  TFuzzRandom random(Mix(seed_ ^ Mix(index + 1)));
  std::size_t m = TextLength(random);
  const bool longText = m > LONG_TEXT;
  // Long texts mostly of every byte value, where a planted match is the
  // only one however deep it lies.
  const TAlphabet alphabet = longText && !random.OneIn(4) ? TAlphabet{} : PickAlphabet(random);
  std::string& text = fuzzCase.text;
  std::string& pattern = fuzzCase.pattern;
  TCaseLabel label;
  // Kinds 0-5 plant a match, 6-9 a near-miss. A long text, which costs
  // what hundreds of short ones do, mostly plants one: 5 in 10 a match
  // and 2 in 10 a near-miss.
  uint32_t kind = random.Below(20);
  if (longText && kind >= 10 && random.OneIn(3)) kind = random.Below(6);
  if (longText && kind < 6 && kind >= 3 && random.OneIn(4)) kind = 6 + random.Below(4);
  if (m == 0 && kind < 10) kind = 12;
  std::size_t n = 0;
  if (kind < 10) {
    n = PatternLength(random, m);
    // Right around the starts from which a vector loop reads two streams.
    if (m >= TWO_STREAM_STARTS / 2 && m < 2 * TWO_STREAM_STARTS && random.OneIn(4))
      m = TWO_STREAM_STARTS + n - 2 + random.Below(3);
  }
  if (longText && random.OneIn(4))
    FillRepeating(random, alphabet, text, m);
  else
    FillRandom(random, alphabet, text, m);

  fuzzCase.samePointer = false;
  std::size_t plantedAt = 1;
  if (kind < 10) {
    // A planted match at the first, the last or any start; often a near-miss.
    // A long text's tail loop is worth a planted match at the last start
    // more often.
    const uint32_t where = longText && random.OneIn(3) ? 1 : random.Below(4);
    const std::size_t start = where == 0 ? 0 : where == 1 ? m - n : random.Below(static_cast<uint32_t>(m - n + 1));
    label.place = where == 0 ? TPlantPlace::First : where == 1 ? TPlantPlace::Last : TPlantPlace::Anywhere;
    pattern.assign(text, start, n);
    plantedAt = start + 1;
    label.kind = TCaseKind::Planted;
    if (kind >= 6) {
      label.kind = TCaseKind::NearMiss;
      label.changed = MakeNearMiss(random, alphabet, pattern);
    }
  } else if (kind < 12) {
    label.kind = TCaseKind::RepeatedPrefix;
    MakeRepeatedPrefix(random, alphabet, pattern, text, m);
  } else if (kind < 17) {
    label.kind = TCaseKind::RandomPattern;
    const std::size_t length = PatternLength(random, std::max<std::size_t>(m, 16));
    FillRandom(random, alphabet, pattern, random.OneIn(2) ? length % 5 : length);
  } else if (kind == 17) {
    label.kind = TCaseKind::LongerPattern;
    FillRandom(random, alphabet, pattern, m + 1 + random.Below(4));
  } else if (kind == 18) {
    label.kind = TCaseKind::SamePointer;
    pattern = text;
    fuzzCase.samePointer = true;
  } else {
    label.kind = TCaseKind::EmptyPattern;
    pattern.clear();
  }
  label.textClass = static_cast<uint8_t>(TextClassOf(text.size()));
  fuzzCase.Offset = PickOffset(random, text.size(), pattern.size(), plantedAt, longText);
  fuzzCase.patternPlacement = PickPlacement(random, pattern);
  fuzzCase.textPlacement = PickPlacement(random, pattern);
  if (fuzzCase.samePointer) fuzzCase.patternPlacement = fuzzCase.textPlacement;
  return label;
}

}  // namespace quarvel::fuzz
