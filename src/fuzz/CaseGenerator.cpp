#include "fuzz/CaseGenerator.h"

#include <algorithm>
#include <climits>
#include <cstring>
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

std::size_t TextLength(TFuzzRandom& random) {
  const uint32_t roll = random.Below(1000);
  if (roll < 30) return 0;
  if (roll < 380) return 1 + random.Below(16);
  if (roll < 680) return 17 + random.Below(48);
  if (roll < 930) return 65 + random.Below(236);
  if (roll < 995) return 301 + random.Below(724);
  // Long texts around the sizes vector loops and page ends care about.
  const uint32_t longRoll = random.Below(20);
  if (longRoll < 14) return 4096 - 64 + random.Below(129);
  if (longRoll < 19) return 65536 - 64 + random.Below(129);
  return LONGEST_STRING - 8 - random.Below(120);
}

std::size_t PatternLength(TFuzzRandom& random) {
  const uint32_t roll = random.Below(10);
  if (roll < 4) return 1 + random.Below(4);
  if (roll < 7) return 5 + random.Below(12);
  if (roll < 9) return 17 + random.Below(32);
  return 49 + random.Below(252);
}

// Eight bytes from each draw: every byte value, or a letter picked by the
// draw's byte scaled to the alphabet.
void FillRandom(TFuzzRandom& random, const TAlphabet& alphabet, std::string& out, std::size_t length) {
  out.resize(length);
  for (std::size_t at = 0; at < length; at += 8) {
    uint64_t bits = random.Next();
    const std::size_t end = std::min(length, at + 8);
    for (std::size_t i = at; i < end; ++i, bits >>= 8) {
      const auto byte = static_cast<uint32_t>(bits & 0xFF);
      out[i] = static_cast<char>(alphabet.count == 0 ? byte : alphabet.letters[byte * alphabet.count >> 8]);
    }
  }
}

// A long text: a short random block repeated, so generating it costs little
// more than copying it.
void FillRepeating(TFuzzRandom& random, const TAlphabet& alphabet, std::string& out, std::size_t length) {
  const std::size_t block = std::min<std::size_t>(length, 1 + random.Below(64));
  FillRandom(random, alphabet, out, block);
  out.resize(length);
  for (std::size_t done = block; done < length;) {
    const std::size_t copy = std::min(done, length - done);
    std::memcpy(out.data() + done, out.data(), copy);
    done += copy;
  }
}

// Changes one byte of the pattern: a single bit half the time, another
// letter of the alphabet otherwise.
void MakeNearMiss(TFuzzRandom& random, const TAlphabet& alphabet, std::string& pattern) {
  char& victim = pattern[random.Below(static_cast<uint32_t>(pattern.size()))];
  if (random.OneIn(2) || alphabet.count == 1) {
    victim = static_cast<char>(victim ^ (1u << random.Below(8)));
    return;
  }
  const char before = victim;
  while (victim == before) victim = static_cast<char>(alphabet.Pick(random));
}

// A text made of one short prefix repeated, and a pattern of that prefix
// repeated and ended by another letter: every start looks like a match
// until late. Half the time the pattern is planted at the end.
void MakeRepeatedPrefix(TFuzzRandom& random, const TAlphabet& alphabet, std::string& pattern, std::string& text,
                        std::size_t length) {
  std::string prefix;
  FillRandom(random, alphabet, prefix, 1 + random.Below(4));
  text.clear();
  while (text.size() < length) text += prefix;
  text.resize(length);
  pattern.clear();
  const uint32_t repeats = 1 + random.Below(8);
  for (uint32_t i = 0; i < repeats; ++i) pattern += prefix;
  pattern += static_cast<char>(alphabet.Pick(random));
  if (random.OneIn(2) && pattern.size() <= text.size())
    text.replace(text.size() - pattern.size(), pattern.size(), pattern);
}

int32_t PickOffset(TFuzzRandom& random, std::size_t m, std::size_t n, std::size_t plantedAt) {
  const auto length = static_cast<int64_t>(m);
  const int64_t lastStart = length - static_cast<int64_t>(n) + 1;
  int64_t offset = 1;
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

void TCaseGenerator::Generate(uint64_t index, TFuzzCase& fuzzCase) const {
  TFuzzRandom random(Mix(seed_ ^ Mix(index + 1)));
  const TAlphabet alphabet = PickAlphabet(random);
  std::string& text = fuzzCase.text;
  std::string& pattern = fuzzCase.pattern;
  const std::size_t m = TextLength(random);
  if (m > 1024)
    FillRepeating(random, alphabet, text, m);
  else
    FillRandom(random, alphabet, text, m);

  fuzzCase.samePointer = false;
  std::size_t plantedAt = 1;
  const uint32_t kind = random.Below(20);
  if (kind < 10 && m > 0) {
    // A planted match at the first, the last or any start; often a near-miss.
    const std::size_t n = std::min(m, PatternLength(random));
    const uint32_t where = random.Below(4);
    const std::size_t start = where == 0 ? 0 : where == 1 ? m - n : random.Below(static_cast<uint32_t>(m - n + 1));
    pattern.assign(text, start, n);
    plantedAt = start + 1;
    if (random.Below(5) < 2) MakeNearMiss(random, alphabet, pattern);
  } else if (kind < 12) {
    MakeRepeatedPrefix(random, alphabet, pattern, text, m);
  } else if (kind < 17) {
    FillRandom(random, alphabet, pattern, PatternLength(random) % (random.OneIn(2) ? 5 : 301));
  } else if (kind == 17) {
    FillRandom(random, alphabet, pattern, m + 1 + random.Below(4));
  } else if (kind == 18) {
    pattern = text;
    fuzzCase.samePointer = true;
  } else {
    pattern.clear();
  }
  fuzzCase.Offset = PickOffset(random, text.size(), pattern.size(), plantedAt);
  fuzzCase.patternPlacement = PickPlacement(random, pattern);
  fuzzCase.textPlacement = PickPlacement(random, pattern);
  if (fuzzCase.samePointer) fuzzCase.patternPlacement = fuzzCase.textPlacement;
}

}  // namespace quarvel::fuzz
