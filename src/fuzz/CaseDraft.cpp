#include "fuzz/CaseDraft.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace quarvel::fuzz {
namespace {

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

// A long text: a short random block repeated, every start almost a match of
// any pattern of its letters.
void FillRepeating(TFuzzRandom& random, const TAlphabet& alphabet, std::string& out, std::size_t length) {
  const std::size_t block = std::min<std::size_t>(length, 1 + random.Below(64));
  FillRandom(random, alphabet, out, block);
  RepeatBlock(out, block, length);
}

// A length of the class: uniform most of the time, else one of its ends or
// one next to them (a power of two, one below it, one above the last).
std::size_t LengthIn(TFuzzRandom& random, const TLengthClass& lengthClass) {
  const auto span = static_cast<uint32_t>(lengthClass.high - lengthClass.low + 1);
  if (span <= 4 || !random.OneIn(3)) return lengthClass.low + random.Below(span);
  const std::size_t ends[] = {lengthClass.low, lengthClass.low + 1, lengthClass.high - 1, lengthClass.high};
  return ends[random.Below(4)];
}

// Each byte b becomes the letter b * count / 256 of the alphabet.
void MapToAlphabet(const TAlphabet& alphabet, char* bytes, std::size_t length) {
  const auto letterOf = [&](unsigned char byte) {
    return static_cast<char>(alphabet.letters[uint32_t{byte} * alphabet.count >> 8]);
  };
  std::size_t at = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i count = _mm_set1_epi16(static_cast<int16_t>(alphabet.count));
  for (; at + 16 <= length; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(chunk, zero), count), 8);
    const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(chunk, zero), count), 8);
    const __m128i index = _mm_packus_epi16(low, high);
    __m128i letters = _mm_set1_epi8(static_cast<char>(alphabet.letters[0]));
    for (uint32_t k = 1; k < alphabet.count; ++k) {
      const __m128i is = _mm_cmpeq_epi8(index, _mm_set1_epi8(static_cast<char>(k)));
      letters = _mm_or_si128(_mm_and_si128(is, _mm_set1_epi8(static_cast<char>(alphabet.letters[k]))),
                             _mm_andnot_si128(is, letters));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), letters);
  }
  for (; at < length; ++at) bytes[at] = letterOf(static_cast<unsigned char>(bytes[at]));
}

}  // namespace

std::size_t TextLength(TFuzzRandom& random) {
  return LengthIn(random, TextClasses()[PickClass(random, TextClasses(), TEXT_CLASS_COUNT)]);
}

std::size_t PatternLength(TFuzzRandom& random, std::size_t most) {
  const auto& classes = PatternClasses();
  std::size_t fitting = 1;
  while (fitting < PATTERN_CLASS_COUNT && classes[fitting].low <= most) ++fitting;
  TLengthClass picked = classes[PickClass(random, classes, fitting)];
  picked.high = std::max(picked.low, std::min(picked.high, most));
  return LengthIn(random, picked);
}

// Every byte value, or a letter picked by the draw's byte scaled to the
// alphabet: the bytes of the draws first, then each mapped to its letter
// in place, sixteen at a time.
void FillRandom(TFuzzRandom& random, const TAlphabet& alphabet, std::string& out, std::size_t length) {
  out.resize(length);
  char* bytes = out.data();
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    const uint64_t bits = random.Next();
    std::memcpy(bytes + at, &bits, 8);
  }
  if (at < length) {
    const uint64_t bits = random.Next();
    std::memcpy(bytes + at, &bits, length - at);
  }
  if (alphabet.count != 0) MapToAlphabet(alphabet, bytes, length);
}

void RepeatBlock(std::string& out, std::size_t block, std::size_t length) {
  out.resize(length);
  for (std::size_t done = block; done < length && block > 0;) {
    const std::size_t copy = std::min(done, length - done);
    std::memcpy(out.data() + done, out.data(), copy);
    done += copy;
  }
}

void TCaseDraft::FillText() {
  if (longText && random.OneIn(4))
    FillRepeating(random, alphabet, fuzzCase.text, textLength);
  else
    FillRandom(random, alphabet, fuzzCase.text, textLength);
}

void PlantPattern(TCaseDraft& draft) {
  TFuzzRandom& random = draft.random;
  const std::size_t n = PatternLength(random, draft.textLength);
  // Right around the starts from which a vector loop reads two streams.
  if (draft.textLength >= TWO_STREAM_STARTS / 2 && draft.textLength < 2 * TWO_STREAM_STARTS && random.OneIn(4))
    draft.textLength = TWO_STREAM_STARTS + n - 2 + random.Below(3);
  draft.FillText();
  const std::size_t m = draft.textLength;
  // A long text's tail loop is worth a planted match at the last start
  // more often.
  const uint32_t where = draft.longText && random.OneIn(3) ? 1 : random.Below(4);
  const std::size_t start = where == 0 ? 0 : where == 1 ? m - n : random.Below(static_cast<uint32_t>(m - n + 1));
  draft.label.place = where == 0 ? TPlantPlace::First : where == 1 ? TPlantPlace::Last : TPlantPlace::Anywhere;
  draft.fuzzCase.pattern.assign(draft.fuzzCase.text, start, n);
  draft.plantedAt = start + 1;
}

}  // namespace quarvel::fuzz
