// Validation test 16, every benchmark pattern against every benchmark text,
// and tests 17 to 19, random texts searched for patterns that cannot occur
// in them, or only at their start.
#include <string>
#include <string_view>

#include "harness/BenchmarkData.h"
#include "harness/MainForm.h"
#include "harness/RandomGenerator.h"
#include "harness/ValidationConstants.h"
#include "harness/ValidationSweep.h"

namespace quarvel {
namespace {

constexpr int32_t VALIDATE16MAXOFFSET = 10;
constexpr char REPLACEMENT_BYTE = 'X';

// A random byte in 0..254, with `avoided` replaced by "X".
char RandomByteOtherThan(char avoided) {
  const char byte = static_cast<char>(ValidationRandom.Draw(RANDOM_BYTE_RANGE));
  return byte == avoided ? REPLACEMENT_BYTE : byte;
}

// S with every occurrence of the pattern removed, scanning from left to
// right, occurrences taken without overlap, the result not scanned again.
SharedString WithoutOccurrences(const SharedString& S, std::string_view pattern) {
  const std::string_view text = S.View();
  std::size_t hit = text.find(pattern);
  if (hit == std::string_view::npos) return S;
  std::string kept;
  std::size_t from = 0;
  for (; hit != std::string_view::npos; hit = text.find(pattern, from)) {
    kept.append(text.substr(from, hit - from));
    from = hit + pattern.size();
  }
  kept.append(text.substr(from));
  return SharedString(kept);
}

}  // namespace

// The benchmark table's own strings, every text with every pattern, at
// offsets 1 to 10, against the reference. No progress display.
bool TMainForm::Validate16() {
  constexpr int VALIDATENO = 16;
  BeginValidate(VALIDATENO);
  bool result = true;
  for (const SharedString& text : StringArray) {
    for (const SharedString& pattern : SubStrArray) {
      const CountedString SubStr = pattern.Handle();
      const CountedString S = text.Handle();
      TReferenceAnswers reference(SubStr, S);
      if (!SweepOffsets(*this, VALIDATENO, SubStr, S, 1, VALIDATE16MAXOFFSET, reference, result)) return false;
    }
  }
  return result;
}

// K letters TESTCHAR in a random text without that letter: never found.
bool TMainForm::Validate17() {
  constexpr int VALIDATENO = 17;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(1, VALIDATE17MAX1);
  SharedString SubStr;
  const char testChar = TESTCHAR;
  for (int32_t K = 1; K <= VALIDATE17MAX1; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    SubStr.Append(std::string_view(&testChar, 1));
    std::string text;
    for (int32_t I = 1; I <= VALIDATE17MAX2; ++I) text += RandomByteOtherThan(TESTCHAR);
    const SharedString S(text);
    if (!SweepOffsets(*this, VALIDATENO, SubStr.Handle(), S.Handle(), 1, S.Length(),
                      [](int32_t) { return 0; }, result))
      return false;
  }
  return result;
}

// A random pattern passed as both arguments, the same string object: found
// at 1 from Offset 1, and nowhere from any later Offset.
bool TMainForm::Validate18() {
  constexpr int VALIDATENO = 18;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(1, VALIDATE18MAX);
  SharedString SubStr;
  for (int32_t K = 1; K <= VALIDATE18MAX; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    const char byte = static_cast<char>(ValidationRandom.Draw(RANDOM_BYTE_RANGE));
    SubStr.Append(std::string_view(&byte, 1));
    const SharedString S = SubStr;
    if (!SweepOffsets(*this, VALIDATENO, SubStr.Handle(), S.Handle(), 1, S.Length(),
                      [](int32_t Offset) { return Offset == 1 ? 1 : 0; }, result))
      return false;
  }
  return result;
}

// A growing random pattern and a growing random text of doubled bytes from
// which every occurrence of the pattern has been removed: never found. (The
// text before the new pair holds no occurrence of the shorter pattern, hence
// none of the longer; an occurrence can only overlap the new pair, and its
// removal leaves a prefix of the old text.)
bool TMainForm::Validate19() {
  constexpr int VALIDATENO = 19;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(1, VALIDATE19MAX);
  SharedString SubStr, S;
  for (int32_t K = 1; K <= VALIDATE19MAX; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    const char c = RandomByteOtherThan('\0');
    SubStr.Append(std::string_view(&c, 1));
    const char d = RandomByteOtherThan('\0');
    const char pair[] = {d, d};
    S.Append(std::string_view(pair, sizeof pair));
    S = WithoutOccurrences(S, SubStr.View());
    if (!SweepOffsets(*this, VALIDATENO, SubStr.Handle(), S.Handle(), 1, S.Length(),
                      [](int32_t) { return 0; }, result))
      return false;
  }
  return result;
}

}  // namespace quarvel
