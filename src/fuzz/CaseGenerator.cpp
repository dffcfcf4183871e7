#include "fuzz/CaseGenerator.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>

#include "fuzz/CaseDraft.h"
#include "fuzz/CaseKinds.h"

namespace quarvel::fuzz {

// The kinds' functions, each in its file in kinds/.
#define QUARVEL_CASE_KIND(name, weight, pattern, make) void make(TCaseDraft& draft);
#include "fuzz/CaseKinds.def"
#undef QUARVEL_CASE_KIND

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

constexpr std::array<TCaseKind, CASE_KIND_COUNT> CASE_KINDS{{
#define QUARVEL_CASE_KIND(name, weight, pattern, make) {#name, weight, TPatternSource::pattern, make},
#include "fuzz/CaseKinds.def"
#undef QUARVEL_CASE_KIND
}};

constexpr std::size_t KindNamed(std::string_view name) {
  std::size_t kind = 0;
  while (kind < CASE_KIND_COUNT && CASE_KINDS[kind].name != name) ++kind;
  return kind;
}
// The kinds the draw of a long or an empty text names.
constexpr std::size_t PLANTED = KindNamed("planted");
constexpr std::size_t NEAR_MISS = KindNamed("near_miss");
constexpr std::size_t RANDOM_PATTERN = KindNamed("random_pattern");
static_assert(PLANTED < CASE_KIND_COUNT && NEAR_MISS < CASE_KIND_COUNT && RANDOM_PATTERN < CASE_KIND_COUNT);
static_assert(CASE_KINDS[RANDOM_PATTERN].pattern == TPatternSource::Own);

// A roll of 0 to the sum of the weights less 1 falls in one kind: the
// first kind's rolls come first, then the second's, and so on. Kind k's
// first roll, and last the number of rolls.
constexpr auto FIRST_ROLLS = [] {
  std::array<uint32_t, CASE_KIND_COUNT + 1> first{};
  for (std::size_t kind = 0; kind < CASE_KIND_COUNT; ++kind) first[kind + 1] = first[kind] + CASE_KINDS[kind].weight;
  return first;
}();
constexpr uint32_t ROLLS = FIRST_ROLLS[CASE_KIND_COUNT];

std::size_t KindOfRoll(uint32_t roll) {
  std::size_t kind = 0;
  while (roll >= FIRST_ROLLS[kind + 1]) ++kind;
  return kind;
}

bool CopiesFromText(std::size_t kind) { return CASE_KINDS[kind].pattern == TPatternSource::FromText; }

// A long text, which costs what hundreds of short ones do, mostly gets a
// pattern copied from it: a kind that makes its own is drawn again among
// the planted matches 1 time in 3, and the upper half of the planted
// matches' rolls become near-misses 1 time in 4 (5 in 10 a match and 2 in
// 10 a near-miss). An empty text gets a random pattern instead of one
// copied from it.
std::size_t PickKind(TFuzzRandom& random, std::size_t textLength, bool longText) {
  uint32_t roll = random.Below(ROLLS);
  if (longText && !CopiesFromText(KindOfRoll(roll)) && random.OneIn(3))
    roll = FIRST_ROLLS[PLANTED] + random.Below(CASE_KINDS[PLANTED].weight);
  if (longText && KindOfRoll(roll) == PLANTED && roll - FIRST_ROLLS[PLANTED] >= CASE_KINDS[PLANTED].weight / 2 &&
      random.OneIn(4))
    roll = FIRST_ROLLS[NEAR_MISS] + random.Below(CASE_KINDS[NEAR_MISS].weight);
  const std::size_t kind = KindOfRoll(roll);
  return textLength == 0 && CopiesFromText(kind) ? RANDOM_PATTERN : kind;
}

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

const std::array<TCaseKind, CASE_KIND_COUNT>& CaseKinds() { return CASE_KINDS; }

const char* CaseKindName(uint8_t kind) { return kind < CASE_KIND_COUNT ? CASE_KINDS[kind].name : ""; }

TCaseLabel TCaseGenerator::Generate(uint64_t index, TFuzzCase& fuzzCase) const {
  TFuzzRandom random(Mix(seed_ ^ Mix(index + 1)));
  const std::size_t m = TextLength(random);
  const bool longText = m > LONG_TEXT;
  // Long texts mostly of every byte value, where a planted match is the
  // only one however deep it lies.
  const TAlphabet alphabet = longText && !random.OneIn(4) ? TAlphabet{} : PickAlphabet(random);
  TCaseLabel label;
  const std::size_t kind = PickKind(random, m, longText);
  label.kind = static_cast<uint8_t>(kind);
  fuzzCase.samePointer = false;
  TCaseDraft draft{random, alphabet, m, longText, fuzzCase, label};
  CASE_KINDS[kind].make(draft);
  const std::string& text = fuzzCase.text;
  const std::string& pattern = fuzzCase.pattern;
  label.textClass = static_cast<uint8_t>(TextClassOf(text.size()));
  fuzzCase.Offset = PickOffset(random, text.size(), pattern.size(), draft.plantedAt, longText);
  fuzzCase.patternPlacement = PickPlacement(random, pattern);
  fuzzCase.textPlacement = PickPlacement(random, pattern);
  if (fuzzCase.samePointer) fuzzCase.patternPlacement = fuzzCase.textPlacement;
  return label;
}

}  // namespace quarvel::fuzz
