// The benchmark table: 86 pattern/text pairs, byte for byte. Every string is
// a constant of the program (reference count -1, read-only, shared) except
// the three built from the byte ladder at start-up.
#include "harness/BenchmarkData.h"

#include <cstddef>

#include "candidates/ConstantString.h"
#include "harness/MainForm.h"

namespace quarvel {

std::vector<SharedString> SubStrArray;
std::vector<SharedString> StringArray;

namespace {

// A text fixed at compile time, usable as a template argument, so that each
// distinct text becomes one constant string.
template <std::size_t N>
struct TFixedText {
  char chars[N]{};

  consteval TFixedText() = default;
  consteval TFixedText(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
};

template <std::size_t A, std::size_t B>
consteval TFixedText<A + B - 1> operator+(const TFixedText<A>& left, const TFixedText<B>& right) {
  TFixedText<A + B - 1> joined;
  for (std::size_t i = 0; i + 1 < A; ++i) joined.chars[i] = left.chars[i];
  for (std::size_t i = 0; i < B; ++i) joined.chars[A - 1 + i] = right.chars[i];
  return joined;
}

// `Count` copies of a text one after another.
template <std::size_t Count, std::size_t N>
consteval TFixedText<(N - 1) * Count + 1> Times(const char (&text)[N]) {
  TFixedText<(N - 1) * Count + 1> repeated;
  for (std::size_t copy = 0; copy < Count; ++copy)
    for (std::size_t i = 0; i + 1 < N; ++i) repeated.chars[copy * (N - 1) + i] = text[i];
  return repeated;
}

// The handles of the constant strings holding Text: P for the pattern
// column, T for the text column. Equal texts within one column share one
// constant; a pattern and a text are never the same object, so crossing
// every pattern with every text (validation test 16) never passes one
// string object as both arguments.
template <TFixedText Text>
inline constexpr auto PATTERN_STORAGE = MakeConstantString(Text.chars);
template <TFixedText Text>
inline constexpr auto TEXT_STORAGE = MakeConstantString(Text.chars);

template <TFixedText Text>
constexpr CountedString P = PATTERN_STORAGE<Text>.chars;
template <TFixedText Text>
constexpr CountedString T = TEXT_STORAGE<Text>.chars;

constexpr TFixedText MAIL("The contents of this email and the attached file are for your exclusive use and should "
                          "not be shared with others");

// One string of the table: `ladderCopies` copies of the byte ladder followed
// by the constant, or, without ladder copies, the constant itself (null for
// the empty string).
struct TBenchmarkCell {
  CountedString constant = nullptr;
  int ladderCopies = 0;
};

struct TBenchmarkPair {
  TBenchmarkCell pattern;
  TBenchmarkCell text;
};

constexpr TBenchmarkPair BENCHMARK_PAIRS[] = {
    {{}, {}},
    {{}, {T<"x">}},
    {{P<"x">}, {}},
    {{P<"A">}, {T<"B">}},
    {{P<"A">}, {T<"BA">}},
    {{P<"AB">}, {T<"AB">}},
    {{P<"x">}, {T<"ab">}},
    {{P<"x">}, {T<"abc">}},
    {{P<"c">}, {T<"abc">}},
    {{P<"x">}, {T<"abcde">}},
    {{P<"e">}, {T<"abcde">}},
    {{P<"de">}, {T<"abcde">}},
    {{P<"x">}, {T<"abcdef">}},
    {{P<"def">}, {T<"abcdef">}},
    {{P<"def">}, {T<"abcdefg">}},
    {{P<"f">}, {T<"abcdef">}},
    {{P<"f">}, {T<"abcdefghij">}},
    {{P<"x">}, {T<"abcdefg">}},
    {{P<"g">}, {T<"abcdefg">}},
    {{P<"aa">}, {T<"bbcc">}},
    {{P<"ab">}, {T<"ABCab">}},
    {{P<"ABCDEFG">}, {T<"ABCDEFG">}},
    {{P<"ABCDEFGH">}, {T<"ABCDEFGH">}},
    {{P<"ABCDEFGHI">}, {T<"ABCDEFGHI">}},
    {{P<"ABCDEFGHIJ">}, {T<"ABCDEFGHIJ">}},
    {{P<"ABCDEFGHIJG">}, {T<"ABCDEFGHIJG">}},
    {{P<"ABCDEFGHIJGK">}, {T<"ABCDEFGHIJGK">}},
    {{P<"ABCDEFGHIJGKL">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"ABCDEFGHIJGK">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"BCDEFGHIJGK">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"BCDEFGHIJG">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"CDEFGHIJG">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"CDEFGHIJ">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"DEFGHIJ">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"DEFGHI">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"EFGHI">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"EFGH">}, {T<"ABCDEFGHIJGKL">}},
    {{P<"bcd">}, {T<"abcd">}},
    {{P<"xxx">}, {T<"abcde">}},
    {{P<"efg">}, {T<"xxxxxxabcdefg">}},
    {{P<"yyy">}, {T<"xxxxxxxabcdefg">}},
    {{P<"cd">}, {T<"xxxxxxxxabcdefg">}},
    {{P<"yy">}, {T<"xxxxxxxxabcdefg">}},
    // Second half: sub-benchmark 2.
    {{P<"a">}, {T<"abcdefg">}},
    {{P<"b">}, {T<"abcdefg">}},
    {{P<"e">}, {T<"abcdefg">}},
    {{P<"f">}, {T<"abcdefg">}},
    {{P<"ef">}, {T<"exexexexexef">}},
    {{P<"ab">}, {T<"abcdefg">}},
    {{P<"bc">}, {T<"abcdefg">}},
    {{P<"bc">}, {T<"abdacdabdacdacdabcdefghijklmnopqrstuvw">}},
    {{P<"efg">}, {T<"abcdefg">}},
    {{P<"fFDSDSDFG">}, {T<"VDGHFGTTGhhfyrijjjsffFDSDSDFGGF8765453">}},
    {{P<"tryhfgd">}, {T<"jdhdftwegdghgjkhgutryhfgdfwqedsdgd">}},
    {{P<"efg">}, {T<"efefefefgef">}},
    {{P<"c.6">}, {T<"Woman">}},
    {{P<"efg">}, {T<"abcdefg">}},
    {{P<"efg">}, {T<"xxxxxxxxxabcdefg">}},
    {{P<"Object">}, {T<"VorganObjectKavral">}},
    {{P<"e">}, {T<Times<20>("x")>}},
    {{P<"o W">}, {T<"Hello World">}},
    {{P<"ey">}, {T<"xxxexxxexxxxexxxxxxxxexx">}},
    {{P<"ey">}, {T<"xxxexxxexxxxexxxxxxxxxxxey">}},
    {{P<"ens">}, {T<"Melvas Poret Gloux ensor">}},
    {{P<"ObjectKavralCox">}, {T<"VorganObjectKavralCompilerInlineFlintwork">}},
    {{P<"language">}, {T<"Kavral is a wonderfull programming language">}},
    {{P<"TTTTTT">}, {T<"A cow jumps over a pig because it is lazy etc.">}},
    {{P<"ebcdefg">}, {T<"ebcdefebcdefebcdefebcdefebcdefgebcdefebcdefebcdef">}},
    {{P<"1re dgfDG">},
     {T<"ABCDEFGHIJQRSLPYTESD!\"#\xA4%&//())=?`\xA8-.,~|}][{$\xA3@\xBD\xA7"
        "abcdefghijklmnopqrst+uvw">}},
    {{P<"file">}, {T<"cfsrjilchwe6384582c0rsor+02807fXEA#\"!#&P=(=NJ CW#GYIYR/R&VRDES45x21a1re dgfDGDGHHHHHHH">}},
    {{P<"GHHHHHHH">},
     {T<"cfsrjiGDRtyr5413276in9pn  GFYFYt tr6544221YFHTTTTTTTTDDDWWWWfkjcsefkwhn,mnfvgnhgbjrcsfhbvajfWorld"
        "lchwe6384582c0rsor+02807fXEA#\"!#&P=(=NJ CW#GYIYR/R&VRDES45x21a1re dgfDGDGHHHHHHH">}},
    {{P<MAIL>}, {T<MAIL>}},
    {{P<MAIL>}, {T<TFixedText("X") + MAIL>}},
    {{P<MAIL + TFixedText(" ") + MAIL>}, {T<TFixedText("X") + MAIL + TFixedText(" X") + MAIL>}},
    {{P<"ABC">}, {T<Times<81>("ABX")>}},
    {{P<"ABCDEFG">}, {T<TFixedText("xxxxCDEF") + Times<41>("ABCDEF") + TFixedText("G")>}},
    {{P<"ABCDEFGHIJ">}, {T<Times<28>("ABCDEFGHI") + TFixedText("J")>}},
    {{P<Times<5>("ABCDEFGHI") + TFixedText("AB")>}, {T<Times<28>("ABCDEFGHI") + TFixedText("J")>}},
    {{P<"ABCDEFGHIJKLMNOPQRSTUVWXYZ">},
     {T<"lhfgRgjfjrt424189GVGDg65kl\xE6kloytysweaweq1234sgfcnbjhg%\xA4%\xA4YVJVFHS#DSWERFHJOUYFDEQA\""
        "!E/&())JLPJVGDCXXSNBVCXDAZSERTGBAFDSVXXDAZDSAABCDEFGHIJKLMNOPQRSTUVWXYZ">}},
    {{P<"XYZWQABGH">}, {T<"XYZWQABGH">, 9}},
    {{P<"XYZ">, 2}, {T<"XYZWQABGH">, 9}},
    {{P<"AA">}, {T<Times<78>("B")>}},
    {{P<Times<83>("A")>}, {T<Times<83>("A")>}},
    {{P<"B">}, {T<Times<82>("A") + TFixedText("B")>}},
    {{P<"ABCDEF">}, {T<Times<17>("ABCDE") + TFixedText("F")>}},
    {{P<"ABCDEFGHIJ">},
     {T<"AABABCABCDABCDEABCDEFABCDEFGABCDEFGHABCDEFGHxIABCDEFGHxIABCDEFxGHIABCDxEFGHIABCDEFGHIJxxxxxxxxxxxxxxxxx">}},
};

// 255 bytes, byte k (k = 1..255) of value k, except byte 88, which holds "W"
// instead of "X": the ladder holds every byte value from 1 to 255 but "X".
SharedString ByteLadder() {
  constexpr int32_t LADDER_LENGTH = 255;
  constexpr int32_t REPLACED_BYTE = 88;
  SharedString ladder = SharedString::OfLength(LADDER_LENGTH);
  char* chars = ladder.MutableChars();
  for (int32_t k = 1; k <= LADDER_LENGTH; ++k) chars[k - 1] = static_cast<char>(k);
  chars[REPLACED_BYTE - 1] = 'W';
  return ladder;
}

SharedString BuildCell(const TBenchmarkCell& cell, const SharedString& ladder) {
  if (cell.ladderCopies == 0) return SharedString::FromConstant(cell.constant);
  SharedString built;
  for (int copy = 0; copy < cell.ladderCopies; ++copy) built = built + ladder;
  return built + SharedString::FromConstant(cell.constant);
}

}  // namespace

void TMainForm::FillTestStringArrays() { FillBenchmarkTable(); }

void FillBenchmarkTable() {
  const SharedString ladder = ByteLadder();
  SubStrArray.clear();
  StringArray.clear();
  for (const TBenchmarkPair& pair : BENCHMARK_PAIRS) {
    SubStrArray.push_back(BuildCell(pair.pattern, ladder));
    StringArray.push_back(BuildCell(pair.text, ladder));
  }
}

}  // namespace quarvel
