#include "fuzz/Shrinker.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::fuzz {
namespace {

// Offsets this close to the largest 32-bit value are kept where they are
// when characters are removed: the failure they show lies at that end.
constexpr int32_t NEAR_LARGEST = INT32_MAX - (1 << 24);
// The characters of all cases tried together: a case that needs a long text
// takes fewer tries, each of which costs what thousands of short ones do.
constexpr std::size_t MOST_BYTES_TRIED = std::size_t{1} << 28;
// Runs of characters are tried down to the length that cuts a string into
// this many.
constexpr std::size_t MOST_RUNS = 2048;
// Cases this short, of at most two distinct bytes, are searched through for
// every shorter case of the same bytes at the end.
constexpr std::size_t EXHAUSTIVE_LENGTH = 10;

class TShrinkSearch {
 public:
  TShrinkSearch(const TFuzzCase& failing, const std::function<bool(const TFuzzCase&)>& stillFails,
                std::size_t maxAttempts)
      : best_(failing), stillFails_(stillFails), maxAttempts_(maxAttempts) {}

  const TFuzzCase& Best() const { return best_; }
  std::size_t Attempts() const { return attempts_; }
  bool Exhausted() const { return attempts_ >= maxAttempts_ || bytesTried_ >= MOST_BYTES_TRIED; }

  // Keeps the case if it still fails.
  bool Try(TFuzzCase candidate) {
    if (Exhausted() || candidate == best_) return false;
    if (candidate.samePointer) candidate.pattern = candidate.text;
    ++attempts_;
    bytesTried_ += candidate.pattern.size() + candidate.text.size();
    if (!stillFails_(candidate)) return false;
    best_ = std::move(candidate);
    return true;
  }

  // Removes runs of characters, long runs first, from the text or the
  // pattern. Where the run lies before Offset, Offset moves back with it
  // first, so the search still starts at the same character.
  bool ShrinkString(bool inText) {
    bool progress = TrimEnd(inText);
    for (std::size_t run = std::max<std::size_t>(Chars(inText).size() / 2, 1); run > 0; run /= 2) {
      // Runs so short against the string that trying each would use up the
      // tries are left to the trimming of its ends.
      if (Chars(inText).size() / run > MOST_RUNS) break;
      for (std::size_t at = 0; at < Chars(inText).size() && !Exhausted();) {
        if (TryShorter(inText, at, run))
          progress = true;
        else
          at += run;
      }
    }
    return progress;
  }

  // Cuts the string's end, as much as it fails without, by halving the cut:
  // a long string that needs all but a few of its characters gets there in
  // as many tries as its length has bits.
  bool TrimEnd(bool inText) {
    bool progress = false;
    for (std::size_t cut = Chars(inText).size(); cut > 0 && !Exhausted();) {
      const std::size_t size = Chars(inText).size();
      if (cut > size) cut = size;
      if (cut > 0 && TryShorter(inText, size - cut, cut))
        progress = true;
      else
        cut /= 2;
    }
    return progress;
  }

  // The case without run characters from at, in the forms that may keep it
  // failing, the one that keeps most in place first: Offset on the same
  // character (back with characters removed in front of it; on from next to
  // the largest Offset, where the sum of Offset and the pattern's length is
  // what fails), and the string still ending where it did against the page
  // or its 64-byte line (its residue moves along by as much).
  bool TryShorter(bool inText, std::size_t at, std::size_t run) {
    TFuzzCase shorter = best_;
    std::string& chars = inText ? shorter.text : shorter.pattern;
    const std::size_t removed = std::min(run, chars.size() - at);
    chars.erase(at, removed);
    int32_t offset = shorter.Offset;
    if (inText && shorter.Offset > static_cast<int64_t>(at + removed) && shorter.Offset < NEAR_LARGEST)
      offset -= static_cast<int32_t>(removed);
    if (!inText && shorter.Offset >= NEAR_LARGEST && shorter.Offset <= INT32_MAX - static_cast<int64_t>(removed))
      offset += static_cast<int32_t>(removed);
    for (const bool keepOffset : {true, false}) {
      for (const bool keepEnd : {true, false}) {
        if ((!keepOffset && !keepEnd) || (keepOffset && offset == shorter.Offset) || (keepEnd && removed % 64 == 0))
          continue;
        TFuzzCase variant = shorter;
        if (keepOffset) variant.Offset = offset;
        if (keepEnd) {
          TStringPlacement& moved = inText ? variant.textPlacement : variant.patternPlacement;
          moved.residue = static_cast<uint8_t>((moved.residue + removed) % 64);
          if (variant.samePointer) variant.patternPlacement = variant.textPlacement;
        }
        if (Try(std::move(variant))) return true;
      }
    }
    return Try(std::move(shorter));
  }

  // Removes one character from the pattern and one from the text together,
  // for failures that need the two to stay in step (a pattern that must
  // overlap itself in the text). Only for short strings: it tries every pair.
  bool ShrinkBoth() {
    constexpr std::size_t MOST_PAIRS = 4096;
    if (best_.samePointer || best_.pattern.size() * best_.text.size() > MOST_PAIRS) return false;
    bool progress = false;
    for (std::size_t p = 0; p < best_.pattern.size() && !Exhausted(); ++p)
      for (std::size_t t = 0; t < best_.text.size() && !Exhausted(); ++t) {
        TFuzzCase shorter = best_;
        shorter.pattern.erase(p, 1);
        shorter.text.erase(t, 1);
        if (shorter.Offset > static_cast<int64_t>(t) + 1 && shorter.Offset < NEAR_LARGEST) --shorter.Offset;
        if (Try(std::move(shorter))) {
          progress = true;
          p = 0;
          t = static_cast<std::size_t>(-1);
          if (best_.pattern.empty()) return progress;
        }
      }
    return progress;
  }

  // Brings Offset towards 1 from above, or towards 0 from below, in steps
  // that halve.
  bool ShrinkOffset() {
    bool progress = false;
    const int32_t target = best_.Offset >= 1 ? 1 : 0;
    for (int64_t step = static_cast<int64_t>(best_.Offset) - target; step != 0 && !Exhausted();) {
      const int64_t closer = static_cast<int64_t>(best_.Offset) - step;
      if ((step > 0 && closer < target) || (step < 0 && closer > target)) {
        step /= 2;
        continue;
      }
      TFuzzCase smaller = best_;
      smaller.Offset = static_cast<int32_t>(closer);
      if (Try(std::move(smaller)))
        progress = true;
      else
        step /= 2;
    }
    return progress;
  }

  // Fewer distinct bytes: each byte value replaced throughout by another one
  // present, then all of them renamed 'a', 'b', ... by first appearance.
  bool ShrinkBytes() {
    bool progress = false;
    std::vector<unsigned char> values = DistinctBytes(best_);
    for (std::size_t i = values.size(); i-- > 0 && !Exhausted();) {
      if (i >= values.size()) continue;
      for (std::size_t j = 0; j < values.size(); ++j) {
        if (j == i) continue;
        if (Try(Replaced(best_, values[i], values[j]))) {
          progress = true;
          break;
        }
      }
      values = DistinctBytes(best_);
    }
    // The values renamed 'a', 'b', ... by first appearance: all at once,
    // else each where that letter is not taken by another value.
    values = DistinctBytes(best_);
    if (values.size() <= 26) {
      std::array<unsigned char, 256> rename;
      for (int v = 0; v < 256; ++v) rename[v] = static_cast<unsigned char>(v);
      for (std::size_t i = 0; i < values.size(); ++i) rename[values[i]] = static_cast<unsigned char>('a' + i);
      progress |= Try(Renamed(best_, rename));
    }
    values = DistinctBytes(best_);
    for (std::size_t i = 0; i < values.size() && i < 26 && !Exhausted(); ++i) {
      const auto letter = static_cast<unsigned char>('a' + i);
      if (std::find(values.begin(), values.end(), letter) != values.end()) continue;
      if (Try(Replaced(best_, values[i], letter))) {
        progress = true;
        values[i] = letter;
      }
    }
    return progress;
  }

  // A zero terminator, Counted strings, and strings well inside their pages
  // at residue 0, where the failure does not need otherwise.
  bool ShrinkPlacement() {
    bool progress = false;
    for (bool text : {true, false}) {
      const auto place = [text](TFuzzCase& c) -> TStringPlacement& {
        return text ? c.textPlacement : c.patternPlacement;
      };
      const auto tryChange = [&](auto change) {
        TFuzzCase plainer = best_;
        change(place(plainer));
        if (plainer.samePointer) plainer.patternPlacement = plainer.textPlacement;
        progress |= Try(std::move(plainer));
      };
      tryChange([](TStringPlacement& p) { p.terminator = 0; });
      tryChange([](TStringPlacement& p) { p.form = TStringForm::Counted; });
      tryChange([](TStringPlacement& p) { p.refCount = -1; });
      tryChange([](TStringPlacement& p) { p = TStringPlacement{TEdge::Inside, 0, p.terminator, p.form, p.refCount}; });
      // The terminator in the page's last block keeps a string against its
      // inaccessible page whatever its length: shorter strings can follow.
      tryChange([](TStringPlacement& p) {
        if (p.edge == TEdge::BeforeGuard) p = TStringPlacement{TEdge::TightBeforeGuard, static_cast<uint8_t>(p.residue % 16), p.terminator, p.form, p.refCount};
      });
      tryChange([](TStringPlacement& p) { p.residue = 0; });
      for (uint8_t residue = 1; residue < 64 && place(best_).residue > residue; ++residue)
        tryChange([residue](TStringPlacement& p) { p.residue = residue; });
    }
    if (best_.samePointer) {
      TFuzzCase apart = best_;
      apart.samePointer = false;
      progress |= Try(std::move(apart));
    }
    return progress;
  }

  // Every case shorter than the best one, made of its one or two distinct
  // bytes, shortest first (the pattern shortest first among those, the
  // first byte before the other), with its Offset and placements: the
  // smallest failing case, where cutting and renaming reach a case no
  // single step makes smaller.
  bool SearchShorter() {
    const std::size_t total = best_.pattern.size() + best_.text.size();
    const std::vector<unsigned char> values = DistinctBytes(best_);
    if (best_.samePointer || total > EXHAUSTIVE_LENGTH || values.size() > 2 || values.empty()) return false;
    for (std::size_t length = 1; length < total; ++length)
      for (std::size_t n = 0; n <= length; ++n)
        for (uint32_t bits = 0; bits < (1u << length); ++bits) {
          if (values.size() == 1 && bits != 0) break;
          if (Exhausted()) return false;
          TFuzzCase shorter = best_;
          shorter.pattern.resize(n);
          shorter.text.resize(length - n);
          for (std::size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<char>(values[(bits >> (length - 1 - i)) & 1]);
            (i < n ? shorter.pattern[i] : shorter.text[i - n]) = byte;
          }
          if (Try(std::move(shorter))) return true;
        }
    return false;
  }

 private:
  const std::string& Chars(bool inText) const { return inText ? best_.text : best_.pattern; }

  static std::vector<unsigned char> DistinctBytes(const TFuzzCase& c) {
    std::vector<unsigned char> values;
    std::array<bool, 256> seen{};
    for (const std::string* chars : {&c.pattern, &c.text})
      for (char ch : *chars) {
        const auto value = static_cast<unsigned char>(ch);
        if (!seen[value]) values.push_back(value);
        seen[value] = true;
      }
    return values;
  }

  // The case with every byte mapped, the terminators too unless they are
  // zero (a zero terminator is the plain one, not a value of the case).
  static TFuzzCase Renamed(const TFuzzCase& c, const std::array<unsigned char, 256>& rename) {
    TFuzzCase renamed = c;
    for (std::string* chars : {&renamed.text, &renamed.pattern})
      for (char& ch : *chars) ch = static_cast<char>(rename[static_cast<unsigned char>(ch)]);
    for (TStringPlacement* placement : {&renamed.textPlacement, &renamed.patternPlacement})
      if (placement->terminator != 0) placement->terminator = rename[placement->terminator];
    return renamed;
  }

  static TFuzzCase Replaced(const TFuzzCase& c, unsigned char from, unsigned char to) {
    std::array<unsigned char, 256> rename;
    for (int v = 0; v < 256; ++v) rename[v] = static_cast<unsigned char>(v);
    rename[from] = to;
    return Renamed(c, rename);
  }

  TFuzzCase best_;
  const std::function<bool(const TFuzzCase&)>& stillFails_;
  std::size_t maxAttempts_;
  std::size_t attempts_ = 0;
  std::size_t bytesTried_ = 0;
};

}  // namespace

TShrunkCase Shrink(const TFuzzCase& failing, const std::function<bool(const TFuzzCase&)>& stillFails,
                   std::size_t maxAttempts) {
  TShrinkSearch search(failing, stillFails, maxAttempts);
  for (bool progress = true; progress && !search.Exhausted();) {
    progress = false;
    if (!search.Best().samePointer) progress |= search.ShrinkString(false);
    progress |= search.ShrinkString(true);
    if (!progress) progress |= search.ShrinkBoth();
    progress |= search.ShrinkOffset();
    progress |= search.ShrinkBytes();
    progress |= search.ShrinkPlacement();
    if (!progress) progress |= search.SearchShorter();
  }
  return {search.Best(), search.Attempts()};
}

}  // namespace quarvel::fuzz
