// Validation test 11, a constant string and a non-null empty string in all
// three pairings, and tests 12 to 15, long texts in which the pattern occurs
// at known places, tried from every start position.
#include <string>
#include <string_view>

#include "candidates/ConstantString.h"
#include "harness/MainForm.h"
#include "harness/RandomGenerator.h"
#include "harness/ValidationConstants.h"
#include "harness/ValidationGlobals.h"
#include "harness/ValidationSweep.h"

namespace quarvel {
namespace {

constexpr auto CONSTANT_ZERO = MakeConstantString("0");

std::string_view Byte(const char& byte) { return {&byte, 1}; }

// One step of the texts of tests 13 and 14: the pattern grows by K, J and a
// random byte, the text by the new pattern and J, so every text ends with
// its pattern followed by J.
void GrowPatternAndText(SharedString& SubStr, SharedString& S, int32_t K, int32_t J) {
  const char piece[] = {static_cast<char>(K), static_cast<char>(J),
                        static_cast<char>(ValidationRandom.Draw(RANDOM_BYTE_RANGE))};
  SubStr.Append(std::string_view(piece, sizeof piece));
  S.Append(SubStr.View());
  S.Append(Byte(piece[1]));
}

}  // namespace

// Test 11 catches nothing: a fault leaves it as an exception.
bool TMainForm::Validate11() {
  constexpr int VALIDATENO = 11;
  BeginValidate(VALIDATENO);
  GlobalStr = SharedString("0");
  GlobalStr.WriteLengthField(0);
  const CountedString constant = CONSTANT_ZERO.Handle();
  const CountedString emptied = GlobalStr.Handle();
  const CountedString pairings[][2] = {{constant, emptied}, {emptied, constant}, {emptied, emptied}};
  for (const auto& pairing : pairings) {
    if (CallCandidateObserved(*this, VALIDATENO, pairing[0], pairing[1], 1) != 0) {
      ErrorTrap(VALIDATENO, pairing[0], pairing[1], 1);
      return false;
    }
  }
  return true;
}

// Byte K in the text J, J-1, ..., 1, 0, which grows at its front: found at
// J - K + 1 once J reaches K.
bool TMainForm::Validate12() {
  constexpr int VALIDATENO = 12;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE12MIN, VALIDATE12MAX);
  for (int32_t K = VALIDATE12MIN; K <= VALIDATE12MAX; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    const char patternByte = static_cast<char>(K);
    const SharedString SubStr(Byte(patternByte));
    SharedString S;
    const std::optional<int32_t> mismatch = SweepGuarded(
        VALIDATE12MIN, VALIDATE12MAX,
        [&](int32_t J) {
          const char textByte = static_cast<char>(J);
          S.Prepend(Byte(textByte));
          return PosExFunction(SubStr.Handle(), S.Handle(), 1) == (J < K ? 0 : J - K + 1);
        },
        [&](int32_t) {
          ErrorTrap(VALIDATENO, SubStr.Handle(), S.Handle(), 1);
          result = false;
        });
    if (mismatch) {
      ErrorTrap(VALIDATENO, SubStr.Handle(), S.Handle(), 1);
      return false;
    }
  }
  return result;
}

// Growing patterns with a random byte in long texts, from Offset 1, against
// the reference.
bool TMainForm::Validate13() {
  constexpr int VALIDATENO = 13;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE13MIN, VALIDATE13MAX);
  for (int32_t K = VALIDATE13MIN; K <= VALIDATE13MAX; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    SharedString SubStr, S;
    for (int32_t J = VALIDATE13MIN; J <= VALIDATE13MAX; ++J) {
      GrowPatternAndText(SubStr, S, K, J);
      TReferenceAnswers reference(SubStr.Handle(), S.Handle());
      if (!SweepOffsets(*this, VALIDATENO, SubStr.Handle(), S.Handle(), 1, 1, reference, result)) return false;
    }
  }
  return result;
}

// The texts of test 13 on a smaller range, from every start position.
bool TMainForm::Validate14() {
  constexpr int VALIDATENO = 14;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE14MIN, VALIDATE14MAX);
  for (int32_t K = VALIDATE14MIN; K <= VALIDATE14MAX; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    SharedString SubStr, S;
    for (int32_t J = VALIDATE14MIN; J <= VALIDATE14MAX; ++J) {
      GrowPatternAndText(SubStr, S, K, J);
      TReferenceAnswers reference(SubStr.Handle(), S.Handle());
      if (!SweepOffsets(*this, VALIDATENO, SubStr.Handle(), S.Handle(), 1, S.Length(), reference, result))
        return false;
    }
  }
  return result;
}

// K copies of byte J in the text of K bytes 0, K bytes 1, ..., K bytes J.
// Only the last run holds byte J and it is exactly K long, so the pattern
// occurs once, at J * K + 1: the reference's answer is that position from
// every Offset up to it, and 0 beyond.
bool TMainForm::Validate15() {
  constexpr int VALIDATENO = 15;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE15MIN1, VALIDATE15MAX1);
  for (int32_t K = VALIDATE15MIN1; K <= VALIDATE15MAX1; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    SharedString S;
    for (int32_t J = VALIDATE15MIN2; J <= VALIDATE15MAX2; ++J) {
      const SharedString SubStr(std::string(static_cast<std::size_t>(K), static_cast<char>(J)));
      S.Append(SubStr.View());
      const int32_t occurrence = J * K + 1;
      const auto expected = [occurrence](int32_t Offset) { return Offset <= occurrence ? occurrence : 0; };
      if (!SweepOffsets(*this, VALIDATENO, SubStr.Handle(), S.Handle(), 1, S.Length(), expected, result))
        return false;
    }
  }
  return result;
}

}  // namespace quarvel
