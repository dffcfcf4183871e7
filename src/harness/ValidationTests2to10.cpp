// Validation tests 2 to 7, exhaustive sweeps over short strings from Offset
// 1, and tests 8 to 10, strings whose length field is 0 although their
// characters are still in memory.
//
// Tests 2 to 7 search a pattern of one character (test 4: two) in texts of
// one to five characters. Their expected values come from closed formulas
// that give exactly the reference's results: a one-character pattern [K] is
// found at the first position of the text that holds K, and [K Q] in [J W]
// only when both characters agree.
#include <string>

#include "harness/MainForm.h"
#include "harness/ValidationConstants.h"
#include "harness/ValidationGlobals.h"
#include "harness/ValidationSweep.h"

namespace quarvel {
namespace {

// A heap string of fixed length whose characters are rewritten for every
// combination, so the sweeps allocate nothing per call. The candidate sees a
// heap string with reference count 1 and a zero terminator, as it would see
// a fresh one.
class TScratchString {
 public:
  explicit TScratchString(int32_t length) : string_(SharedString::OfLength(length)), chars_(string_.MutableChars()) {}
  CountedString Handle() const { return string_.Handle(); }
  char* Chars() const { return chars_; }
  void Set(int32_t index, int32_t byte) { chars_[index] = static_cast<char>(byte); }
  // 1-based position of the first character from index `from` on that holds
  // `byte`, or 0.
  int32_t FindFrom(int32_t from, int32_t byte) const {
    for (int32_t index = from; index < string_.Length(); ++index)
      if (chars_[index] == static_cast<char>(byte)) return index + 1;
    return 0;
  }

 private:
  SharedString string_;
  char* chars_;
};

// The innermost loop of tests 2 to 7: the first character of the text runs
// through first..last, everything else is fixed. The candidate must return
// `hit` when that character equals `k`, else `miss`. Returns false when a
// mismatch ends the test.
bool SweepFirstTextCharacter(TMainForm& form, int ValidateNo, TScratchString& SubStr, TScratchString& S,
                             int32_t first, int32_t last, int32_t k, int32_t hit, int32_t miss, bool& result) {
  const std::optional<int32_t> mismatch = SweepGuarded(
      first, last,
      [pattern = SubStr.Handle(), text = S.Handle(), firstChar = S.Chars(), k, hit, miss](int32_t J) {
        *firstChar = static_cast<char>(J);
        return PosExFunction(pattern, text, 1) == (J == k ? hit : miss);
      },
      [&](int32_t) {
        form.ErrorTrap(ValidateNo, SubStr.Handle(), S.Handle(), 1);
        result = false;
      });
  if (!mismatch) return true;
  form.ErrorTrap(ValidateNo, SubStr.Handle(), S.Handle(), 1);
  return false;
}

}  // namespace

// [K] in [J] for every pair of non-zero bytes: 1 exactly when K = J.
bool TMainForm::Validate2() {
  constexpr int VALIDATENO = 2;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE2MIN, VALIDATE2MAX);
  TScratchString SubStr(1), S(1);
  for (int32_t K = VALIDATE2MIN; K <= VALIDATE2MAX; ++K) {
    window_.SetProgressPosition(K);
    window_.RepaintNow();
    SubStr.Set(0, K);
    if (!SweepFirstTextCharacter(*this, VALIDATENO, SubStr, S, VALIDATE2MIN, VALIDATE2MAX, K, 1, 0, result))
      return false;
  }
  return result;
}

// [K] in [J W], zero byte included.
bool TMainForm::Validate3() {
  constexpr int VALIDATENO = 3;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE3MIN, VALIDATE3MAX);
  TScratchString SubStr(1), S(2);
  for (int32_t W = VALIDATE3MIN; W <= VALIDATE3MAX; ++W) {
    window_.SetProgressPosition(W);
    window_.RepaintNow();
    S.Set(1, W);
    for (int32_t K = VALIDATE3MIN; K <= VALIDATE3MAX; ++K) {
      SubStr.Set(0, K);
      if (!SweepFirstTextCharacter(*this, VALIDATENO, SubStr, S, VALIDATE3MIN, VALIDATE3MAX, K, 1,
                                   S.FindFrom(1, K), result))
        return false;
    }
  }
  return result;
}

// [K Q] in [J W]: 1 exactly when K = J and Q = W.
bool TMainForm::Validate4() {
  constexpr int VALIDATENO = 4;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE4MIN, VALIDATE4MAX);
  TScratchString SubStr(2), S(2);
  for (int32_t Q = VALIDATE4MIN; Q <= VALIDATE4MAX; ++Q) {
    window_.SetProgressPosition(Q);
    SubStr.Set(1, Q);
    for (int32_t W = VALIDATE4MIN; W <= VALIDATE4MAX; ++W) {
      window_.RepaintNow();
      S.Set(1, W);
      for (int32_t K = VALIDATE4MIN; K <= VALIDATE4MAX; ++K) {
        SubStr.Set(0, K);
        if (!SweepFirstTextCharacter(*this, VALIDATENO, SubStr, S, VALIDATE4MIN, VALIDATE4MAX, K,
                                     Q == W ? 1 : 0, 0, result))
          return false;
      }
    }
  }
  return result;
}

// [K] in [J W Q].
bool TMainForm::Validate5() {
  constexpr int VALIDATENO = 5;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE5MIN, VALIDATE5MAX);
  TScratchString SubStr(1), S(3);
  for (int32_t Q = VALIDATE5MIN; Q <= VALIDATE5MAX; ++Q) {
    window_.SetProgressPosition(Q);
    S.Set(2, Q);
    for (int32_t W = VALIDATE5MIN; W <= VALIDATE5MAX; ++W) {
      window_.RepaintNow();
      S.Set(1, W);
      for (int32_t K = VALIDATE5MIN; K <= VALIDATE5MAX; ++K) {
        SubStr.Set(0, K);
        if (!SweepFirstTextCharacter(*this, VALIDATENO, SubStr, S, VALIDATE5MIN, VALIDATE5MAX, K, 1,
                                     S.FindFrom(1, K), result))
          return false;
      }
    }
  }
  return result;
}

// [K] in [J W Q T]; the pattern character can only match W.
bool TMainForm::Validate6() {
  constexpr int VALIDATENO = 6;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE6MIN1, VALIDATE6MAX1);
  TScratchString SubStr(1), S(4);
  for (int32_t T = VALIDATE6MIN1; T <= VALIDATE6MAX1; ++T) {
    window_.SetProgressPosition(T);
    S.Set(3, T);
    for (int32_t Q = 0; Q <= 20; ++Q) {
      window_.RepaintNow();
      S.Set(2, Q);
      for (int32_t W = 65; W <= 75; ++W) {
        S.Set(1, W);
        for (int32_t K = 65; K <= 75; ++K) {
          SubStr.Set(0, K);
          if (!SweepFirstTextCharacter(*this, VALIDATENO, SubStr, S, 85, 100, K, 1, S.FindFrom(1, K), result))
            return false;
        }
      }
    }
  }
  return result;
}

// [K] in [J W Q T R], every character from 55..60.
bool TMainForm::Validate7() {
  constexpr int VALIDATENO = 7;
  BeginValidate(VALIDATENO);
  bool result = true;
  SetProgressRange(VALIDATE7MIN1, VALIDATE7MAX1);
  TScratchString SubStr(1), S(5);
  for (int32_t R = VALIDATE7MIN1; R <= VALIDATE7MAX1; ++R) {
    window_.SetProgressPosition(R);
    S.Set(4, R);
    for (int32_t T = VALIDATE7MIN1; T <= VALIDATE7MAX1; ++T) {
      S.Set(3, T);
      for (int32_t Q = VALIDATE7MIN1; Q <= VALIDATE7MAX1; ++Q) {
        window_.RepaintNow();
        S.Set(2, Q);
        for (int32_t W = VALIDATE7MIN1; W <= VALIDATE7MAX1; ++W) {
          S.Set(1, W);
          for (int32_t K = VALIDATE7MIN1; K <= VALIDATE7MAX1; ++K) {
            SubStr.Set(0, K);
            if (!SweepFirstTextCharacter(*this, VALIDATENO, SubStr, S, VALIDATE7MIN1, VALIDATE7MAX1, K, 1,
                                         S.FindFrom(1, K), result))
              return false;
          }
        }
      }
    }
  }
  return result;
}

// Tests 8 to 10 catch nothing: a fault leaves the test as an exception and
// the run records "Failed".

// A non-null pattern whose length field is 0: "zz" is no longer there.
bool TMainForm::Validate8() {
  constexpr int VALIDATENO = 8;
  BeginValidate(VALIDATENO);
  SubGlobal = SharedString("zz");
  SGlobal = SharedString("zz");
  SubGlobal.WriteLengthField(0);
  if (CallCandidateObserved(*this, VALIDATENO, SubGlobal.Handle(), SGlobal.Handle(), 1) == 0) return true;
  ErrorTrap(VALIDATENO, SubGlobal.Handle(), SGlobal.Handle(), 1);
  return false;
}

// A non-null text whose length field is 0: "z" is no longer there.
bool TMainForm::Validate9() {
  constexpr int VALIDATENO = 9;
  BeginValidate(VALIDATENO);
  SubGlobal = SharedString("z");
  SGlobal = SharedString("z");
  SGlobal.WriteLengthField(0);
  if (CallCandidateObserved(*this, VALIDATENO, SubGlobal.Handle(), SGlobal.Handle(), 1) == 0) return true;
  ErrorTrap(VALIDATENO, SubGlobal.Handle(), SGlobal.Handle(), 1);
  return false;
}

// Both emptied, the text first.
bool TMainForm::Validate10() {
  constexpr int VALIDATENO = 10;
  BeginValidate(VALIDATENO);
  SubGlobal = SharedString("z");
  SGlobal = SharedString("z");
  SGlobal.WriteLengthField(0);
  SubGlobal.WriteLengthField(0);
  if (CallCandidateObserved(*this, VALIDATENO, SubGlobal.Handle(), SGlobal.Handle(), 1) == 0) return true;
  ErrorTrap(VALIDATENO, SubGlobal.Handle(), SGlobal.Handle(), 1);
  return false;
}

}  // namespace quarvel
