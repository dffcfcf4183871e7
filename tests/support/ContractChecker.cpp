/*
 * Runs a search candidate through groups of inputs and returns one message for each call whose
 * result or behaviour is not the expected one. A group collects its messages in a FailureLog,
 * whose Expect makes the call, compares and words the failure; the expected value comes from a
 * hand-written row or from ModelPosEx. The strings are ordinary ones, ones placed against page
 * borders, or ones with unreadable characters, so that a forbidden read shows up as a fault.
 * CheckContract runs eight groups in turn up to the failure limit; the refusal, caller-state and
 * largest-length groups are separate entry points.
 */
#include "support/ContractChecker.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <random>

#include "candidates/SharedString.h"
#include "fuzz/CallCheck.h"
#include "support/LargestText.h"
#include "support/PagedString.h"
#include "support/UnreadableCharacters.h"

namespace quarvel::testing {
namespace {

using std::string;
using std::string_view;

// Collects failures up to the limit; a check stops early once it is full.
class FailureLog {
 public:
  // With a limit of 0 the log is full from the start, so Expect makes no call and the check
  // returns an empty list.
  explicit FailureLog(const CheckOptions& options) : limit_(options.maxFailures) {}
  bool Full() const { return failures_.size() >= limit_; }
  // Moves the list out, so it has to be the last use of a log.
  Failures Take() { return std::move(failures_); }

  // Calls the candidate with every check of a fuzz call on and records a
  // wrong result, a fault, or a register, caller's stack word, flag or
  // control word it did not give back.
  // Strings whose characters are unreadable are described by length only.
  void Expect(TPosExFunction candidate, CountedString SubStr, CountedString S, int32_t Offset,
              int32_t expected, string_view what, bool charactersReadable = true) {
    // A full log no longer calls the candidate. Loops that do not ask Full themselves therefore
    // stay correct and merely run through their remaining inputs.
    if (Full()) return;
    const fuzz::TCallOutcome outcome = fuzz::CallChecked(candidate, {SubStr, S}, Offset, nullptr);
    // CallerState is kept apart from the faults: the candidate did return, so its result can still
    // be compared.
    const bool faulted = outcome.kind != fuzz::TCheckKind::Passed && outcome.kind != fuzz::TCheckKind::CallerState;
    if (outcome.kind == fuzz::TCheckKind::Passed && outcome.result == expected) return;
    char offset[16];
    std::snprintf(offset, sizeof offset, "%d", Offset);
    string message =
        string(what) + ": PosEx(" + Describe(SubStr, charactersReadable) + ", " + Describe(S, charactersReadable) +
        ", " + offset + ") ";
    // The order sets which failure is named. A fault comes first, because there is no result to
    // judge; a wrong result hides a caller-state failure of the same call; the last branch is
    // reached only with the right result and damaged caller state.
    if (faulted)
      message += "raised \"" + outcome.detail + "\"";
    else if (outcome.result != expected)
      message += "gave " + std::to_string(outcome.result) + ", expected " + std::to_string(expected);
    else
      message += outcome.detail;
    failures_.push_back(message);
  }

 private:
  // The string in quotes; one longer than any text the checks build in full
  // (the largest-length text, mostly unmapped) by its length alone.
  static string Describe(CountedString s, bool charactersReadable) {
    constexpr int32_t LONGEST_DESCRIBED = 1 << 16;
    const int32_t length = LengthOf(s);
    // The length is tested before any character is touched, since describing an unreadable string
    // would itself fault.
    if (length > LONGEST_DESCRIBED || !charactersReadable) return "<" + std::to_string(length) + " characters>";
    // A length of 0 gives an empty view without using the pointer, and prints as "".
    const string_view chars = length > 0 ? string_view(s, static_cast<std::size_t>(length)) : string_view();
    return "\"" + DescribeBytes(chars) + "\"";
  }

  std::size_t limit_;
  Failures failures_;
};

// Needs readable strings on both sides, because the model searches the same characters as the
// candidate.
void ExpectModel(FailureLog& log, TPosExFunction candidate, const SharedString& SubStr,
                 const SharedString& S, int32_t Offset, string_view what) {
  log.Expect(candidate, SubStr.Handle(), S.Handle(), Offset, ModelPosEx(SubStr.View(), S.View(), Offset),
             what);
}

// All strings of lengths minLength..maxLength over the alphabet.
std::vector<string> AllStrings(string_view alphabet, int minLength, int maxLength) {
  std::vector<string> result;
  // Holds all strings of exactly the current length, beginning with the empty one; each pass
  // extends every one of them by every character. For "ab" with lengths 1 to 2 the result is a, b,
  // aa, ab, ba, bb.
  std::vector<string> level{""};
  for (int length = 0; length <= maxLength; ++length) {
    if (length >= minLength) result.insert(result.end(), level.begin(), level.end());
    std::vector<string> next;
    for (const string& prefix : level)
      for (char c : alphabet) next.push_back(prefix + c);
    level = std::move(next);
  }
  return result;
}

// An alphabet of 3 yields only 'a' to 'c'; CheckPageLayouts relies on this when it uses 'q' and
// 'Z' as characters that its texts cannot contain. The distribution's algorithm is left to the
// standard library, so a seed repeats its texts only with the same library.
string RandomText(std::mt19937& random, std::size_t length, int alphabetSize) {
  std::uniform_int_distribution<int> pick(0, alphabetSize - 1);
  string text(length, '\0');
  // Small alphabets start at 'a'; the full alphabet covers every byte value.
  for (char& c : text) c = alphabetSize >= 256 ? static_cast<char>(pick(random)) : static_cast<char>('a' + pick(random));
  return text;
}

// Bytes that never occur in the sweep's texts: BAIT fills the page after a
// text, MISMATCH ends patterns whose first character hits but which fail.
constexpr char BAIT = '!';
// Both bytes must stay outside 'a' to 'z', the range from which CheckAddressResidues builds its
// texts.
constexpr char MISMATCH = '#';

}  // namespace

// A text whose last character ends a page has its terminator in the next, inaccessible page. A
// candidate allowed to read the terminator would fault there by a permitted read, so this layout
// is used for it only if it promises to stay in the last character's page.
bool LastCharacterMayEndPage(const CheckOptions& options) {
  return !options.mayReadTerminator || options.staysInLastCharacterPage;
}

int32_t ModelPosEx(string_view SubStr, string_view S, int32_t Offset) {
  // The empty pattern must be refused before the search: find reports an empty pattern at the
  // start position itself, which would turn into a match at Offset.
  if (Offset < 1 || SubStr.empty() || S.empty()) return 0;
  if (static_cast<std::size_t>(Offset) - 1 > S.size()) return 0;
  // find counts from 0 and Offset from 1, hence the two corrections. For "ZZ" in "AZBZZ" from
  // Offset 1 the search starts at index 0, finds index 3 and the answer is 4.
  std::size_t found = S.find(SubStr, static_cast<std::size_t>(Offset) - 1);
  return found == string_view::npos ? 0 : static_cast<int32_t>(found) + 1;
}

const std::vector<ContractCase>& ContractEdgeCases() {
  using namespace std::string_literals;
  // Rows with zero bytes need the s suffix, as a plain literal would be cut at its first zero. In
  // the fourth row, start 1 fails on its third byte, 0 against 1, and start 2 matches, so the
  // answer is 2.
  static const std::vector<ContractCase> cases = {
      {"ZZ", "AZBZZ", 1, 4, "a partial match at 2 does not count"},
      {"ZZ", "ABZZ", 1, 3, "match at the end"},
      {"ZZ", "ZZ", 1, 1, "whole string"},
      {"\0\0\1\b"s, "\0\0\0\1\b\1"s, 1, 2, "zero bytes are characters"},
      {"\0\0\0\0\1\b"s, "\0\0\0\0\0\0\0\0\1\b\1"s, 1, 5, "overlapping prefixes hide no match"},
      {"\0"s, "ABCDE", 1, 0, "the terminator is not part of S"},
      {"E\0"s, "ABCDE", 1, 0, "the terminator does not match a pattern's zero"},
      {"\0"s, "b", 1, 0, "zero byte against the terminator"},
      {"\0"s, "b", 2, 0, "zero byte at the terminator's position"},
      {"\0\0"s, "\0\0"s, 2, 0, "a match may not reach past the end"},
      {"kip", "abcdefghkip", -22, 0, "negative Offset"},
      {"ZZ", "ZZ", 0, 0, "Offset 0"},
      {"ZZ", "AZBZZ", 0, 0, "Offset 0, although SubStr occurs"},
      {"ZZ", "AZBZZ", -22, 0, "negative Offset, although SubStr occurs"},
      {"ZZ", "AZBZZ", INT32_MIN, 0, "smallest Offset, although SubStr occurs"},
      {"D", "ABCD", 0, 0, "Offset 0, one character"},
      {"", "a", 2, 0, "empty SubStr"},
      {"", "b", 1, 0, "empty SubStr"},
      {"", "abcdefghkip", -22, 0, "empty SubStr, negative Offset"},
      {"", "", 1, 0, "both empty"},
      {"", "", 0, 0, "both empty, Offset 0"},
      {"", "", -22, 0, "both empty, negative Offset"},
      {"a", "", 1, 0, "empty S"},
      {"a", "b", 1, 0, "no match"},
      {"A", "A", 1, 1, "one character"},
      {"a", "A", 1, 0, "case matters"},
      {"A", "ABCDE", 2, 0, "occurrence before Offset"},
      {"B", "ABCDE", 3, 0, "occurrence before Offset"},
      {"C", "ABCDE", 3, 3, "occurrence at Offset"},
      {"E", "ABCDE", 3, 5, "occurrence at the end"},
      {"kip", "abcdefghkip", 10, 0, "Offset beyond the last start"},
      {"C", "ABC", 4, 0, "Offset beyond N"},
      {"abc", "xxab", 1, 0, "SubStr longer than the rest"},
      {"A\0"s, "xA", 1, 0, "pattern ending in zero, rest ending S"},
      {"A\0"s, "A", 1, 0, "pattern ending in zero, longer than S"},
      {"\0"s, "ab", 1, 0, "zero byte, short text"},
      {"b", "ab", 1, 2, "short text, match at the end"},
      {"\0"s, "A\0"s, 1, 2, "zero byte found at the end"},
      {"\0\0"s, "A\0"s, 1, 0, "zeros against a text ending in zero"},
      {"A\0\0"s, "ABA\0"s, 2, 0, "zeros against a text ending in zero"},
      {"Q\0"s, "A\0"s, 1, 0, "zero-ended pattern against a zero-ended text"},
      {"cd", "abcd", 1, 3, "match ending on byte N"},
      {"cd", "abcd", 2, 3, "match ending on byte N"},
      {"cd", "abcd", 3, 3, "match ending on byte N"},
      {"d", "abcd", 1, 4, "last byte"},
      {"d", "abcd", 4, 4, "last byte from N"},
      {"abcde", "xxabcde", 1, 3, "five bytes at the end"},
      {"ab", "xxxab", 1, 4, "two bytes at the end"},
      {"ab", "xxxxa", 1, 0, "hit beyond the last start"},
      {"ab", "xxxxx", 1, 0, "no hit"},
      {"xa", "aaaaaaxa", 1, 7, "repeated failed hits"},
      {"aab", "aaaaaaab", 1, 6, "repeated failed hits"},
      {"aa", "xaaa", 1, 2, "failed hit, then match"},
      {"abcdefghi", "abcxefghiabcdefghi", 1, 10, "matches in its last four bytes first"},
      {"abcd", "xbcdabcd", 1, 5, "first byte differs first"},
      {"abcd", "aaaaabcd", 1, 5, "failed hits before the match"},
      {"aba", "aaaaaaaaaa", 1, 0, "frequent first and last bytes, no match"},
      {"\xff", "a\xff", 1, 2, "byte 255"},
      {"\xff\0"s, "\xff\0\xff"s, 1, 1, "bytes 255 and 0"},
      {"a", "abc", INT32_MAX, 0, "largest Offset"},
      {"a", "abc", INT32_MIN, 0, "smallest Offset"},
  };
  return cases;
}

// Compares with the value written in the row and not with ModelPosEx, so these tables also hold if
// the model is changed. The span is only borrowed and must outlive the call.
Failures CheckCases(TPosExFunction candidate, std::span<const ContractCase> cases, const CheckOptions& options) {
  FailureLog log(options);
  for (const ContractCase& row : cases) {
    // Made anew for each row and kept alive until Expect has both called the candidate and
    // described the strings.
    SharedString SubStr(row.SubStr), S(row.S);
    log.Expect(candidate, SubStr.Handle(), S.Handle(), row.Offset, row.expected, row.why);
  }
  return log.Take();
}

Failures CheckEdgeCases(TPosExFunction candidate, const CheckOptions& options) {
  return CheckCases(candidate, ContractEdgeCases(), options);
}

Failures CheckExhaustiveShortStrings(TPosExFunction candidate, const CheckOptions& options) {
  using namespace std::string_literals;
  struct Sweep {
    string alphabet;
    int maxText;
    int maxPattern;
  };
  // The first sweep pairs 511 texts with 30 patterns, the second 1093 texts with 39. The counts
  // grow as powers of the alphabet size, so raising a maximum by one multiplies the work. The
  // second alphabet brings in the zero byte and a byte with its high bit set.
  const Sweep sweeps[] = {{"ab", 8, 4}, {"\0a\xff"s, 6, 3}};
  FailureLog log(options);
  for (const Sweep& sweep : sweeps) {
    // Built once per alphabet and reused for every text.
    std::vector<SharedString> patterns;
    for (const string& p : AllStrings(sweep.alphabet, 1, sweep.maxPattern)) patterns.emplace_back(p);
    for (const string& t : AllStrings(sweep.alphabet, 0, sweep.maxText)) {
      // Each text of length N is tried from Offset -1 to N + 2, which covers two refused values
      // below the text and two beyond its last character.
      SharedString text(t);
      for (const SharedString& pattern : patterns)
        for (int32_t offset = -1; offset <= text.Length() + 2; ++offset)
          ExpectModel(log, candidate, pattern, text, offset, "exhaustive");
      // Asked once per text; within a text, a full log already keeps Expect from calling the
      // candidate.
      if (log.Full()) return log.Take();
    }
  }
  return log.Take();
}

Failures CheckRandomCases(TPosExFunction candidate, const CheckOptions& options) {
  FailureLog log(options);
  // All draws of a run come from this one generator, so adding, removing or reordering a draw
  // changes every later round for the same seed.
  std::mt19937 random(options.seed);
  const int alphabets[] = {1, 2, 3, 4, 256};
  for (int round = 0; round < 20000 && !log.Full(); ++round) {
    // The alphabets repeat every 5 rounds and the purely random patterns every 3. As 3 and 5 share
    // no factor, each alphabet meets both ways of choosing a pattern within 15 rounds.
    const int alphabet = alphabets[round % 5];
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    const string text = RandomText(random, length, alphabet);
    const std::size_t patternLength = std::uniform_int_distribution<std::size_t>(1, 20)(random);
    string pattern;
    // The length test also protects the subtraction below: both values are unsigned, so a text of
    // 5 and a pattern of 8 would wrap to a huge upper bound.
    if (length >= patternLength && round % 3 != 0) {
      // A piece of the text, so that matches are frequent.
      std::size_t at = std::uniform_int_distribution<std::size_t>(0, length - patternLength)(random);
      pattern = text.substr(at, patternLength);
    } else {
      pattern = RandomText(random, patternLength, alphabet);
    }
    const int32_t offset = std::uniform_int_distribution<int32_t>(-2, static_cast<int32_t>(length) + 2)(random);
    // The temporary strings live until the end of the full expression, so their handles stay valid
    // throughout the call.
    ExpectModel(log, candidate, SharedString(pattern), SharedString(text), offset, "random");
  }
  return log.Take();
}

Failures CheckExtremeOffsets(TPosExFunction candidate, const CheckOptions& options) {
  FailureLog log(options);
  const char* const patterns[] = {"a", "ab", "abcdefgh", "b"};
  const char* const texts[] = {"a", "ab", "xab", "abcdefghabcdefgh"};
  // The values near the limits aim at 32-bit arithmetic. INT32_MIN - 1 does not fit; with the
  // 8-character pattern, INT32_MAX - 7 gives Offset - 1 + L = INT32_MAX exactly, and one more
  // overflows. INT32_MAX / 2 + 1 is 2^30, which overflows when doubled. Of all twelve, only Offset
  // 1 can yield a match.
  const int32_t offsets[] = {INT32_MIN, INT32_MIN + 1, -22, -1, 0, 1, INT32_MAX, INT32_MAX - 1,
                             INT32_MAX - 2, INT32_MAX - 7, INT32_MAX - 8, INT32_MAX / 2 + 1};
  for (const char* p : patterns)
    for (const char* t : texts)
      for (int32_t offset : offsets)
        ExpectModel(log, candidate, SharedString(p), SharedString(t), offset, "extreme Offset");
  return log.Take();
}

Failures CheckZeroLengthFields(TPosExFunction candidate, const CheckOptions& options) {
  FailureLog log(options);
  // Both strings hold the same characters, so a candidate that takes a non-null pointer for a
  // non-empty pattern compares nothing and answers 1 instead of 0.
  SharedString emptiedSub("zz"), fullText("zz");
  emptiedSub.WriteLengthField(0);
  log.Expect(candidate, emptiedSub.Handle(), fullText.Handle(), 1, 0, "SubStr with length field 0");
  SharedString pattern("z"), emptiedText("z");
  emptiedText.WriteLengthField(0);
  log.Expect(candidate, pattern.Handle(), emptiedText.Handle(), 1, 0, "S with length field 0");
  SharedString bothSub("z"), bothText("z");
  bothSub.WriteLengthField(0);
  bothText.WriteLengthField(0);
  log.Expect(candidate, bothSub.Handle(), bothText.Handle(), 1, 0, "both with length field 0");
  // Null handles are passed directly, first each beside a non-empty partner and then both
  // together, so that a test of only one pointer is noticed.
  log.Expect(candidate, nullptr, fullText.Handle(), 1, 0, "null SubStr");
  log.Expect(candidate, pattern.Handle(), nullptr, 1, 0, "null S");
  log.Expect(candidate, nullptr, nullptr, 1, 0, "both null");
  return log.Take();
}

Failures CheckSameObject(TPosExFunction candidate, const CheckOptions& options) {
  FailureLog log(options);
  for (const char* text : {"a", "ab", "abcdefghij", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"}) {
    SharedString same(text);
    // A string contains itself at 1 and nowhere later: from Offset 2 only N - 1 characters are
    // left for a pattern of N. The text of equal characters matters here, since every comparison
    // within it succeeds and only the length rules out a later match.
    log.Expect(candidate, same.Handle(), same.Handle(), 1, 1, "same object from Offset 1");
    for (int32_t offset = 2; offset <= same.Length() + 2; ++offset)
      log.Expect(candidate, same.Handle(), same.Handle(), offset, 0, "same object from a later Offset");
  }
  return log.Take();
}

Failures CheckPageLayouts(TPosExFunction candidate, const CheckOptions& options) {
  FailureLog log(options);
  std::mt19937 random(options.seed);

  // The pattern's header right after an inaccessible page, its terminator
  // equal to the text byte that follows each occurrence.
  for (std::size_t length = 1; length <= 12 && !log.Full(); ++length) {
    const string text = RandomText(random, 40, 3);
    // Takes a piece of the text at every fifth index, as long as it fits. For length 3 at index 5
    // the pattern is bytes 6 to 8 and its terminator a copy of byte 9.
    for (std::size_t at = 0; at + length <= text.size(); at += 5) {
      const string pattern = text.substr(at, length);
      // A piece that ends the text has no following byte, so it gets 'q', which the text does not
      // contain.
      const char next = at + length < text.size() ? text[at + length] : 'q';
      PagedString paged(pattern, PagedString::HeaderAtPageStart(), string(1, next));
      SharedString S(text);
      // Searches from the beginning, where an earlier occurrence may win, and from the piece's own
      // position, where the answer must be that Offset.
      for (int32_t offset : {1, static_cast<int32_t>(at) + 1})
        log.Expect(candidate, paged.Handle(), S.Handle(), offset, ModelPosEx(pattern, text, offset),
                   "pattern header after an inaccessible page");
    }
  }

  // The text at both ends of its page: header right after an inaccessible
  // page, and its end right before one, with a terminator that is not zero.
  struct Layout {
    // Maps the text's length to the place of its first character. It is a plain function pointer,
    // so a lambda used here must not capture anything; HeaderAtPageStart takes no length and is
    // therefore wrapped in one.
    std::size_t (*charsAt)(std::size_t length);
    const char* what;
  };
  std::vector<Layout> layouts{
      {[](std::size_t) { return PagedString::HeaderAtPageStart(); }, "text header after an inaccessible page"},
      {PagedString::TerminatorEndsPage, "text terminator ends a page"}};
  if (LastCharacterMayEndPage(options))
    layouts.push_back({PagedString::LastCharacterEndsPage, "text's last character ends a page"});
  for (const Layout& layout : layouts) {
    for (std::size_t length = 1; length <= 40 && !log.Full(); ++length) {
      const string text = RandomText(random, length, 3);
      std::vector<string> patterns{"q", "qq", "abcabcabcq"};
      // Endings of the text, up to 9 characters long, put a match on its very last byte.
      for (std::size_t l = 1; l <= std::min<std::size_t>(length, 9); ++l) patterns.push_back(text.substr(length - l));
      // These patterns agree with the text up to its end and then want one character more, so the
      // answer is 0. For text "cab" and pattern "bq" with 'q' placed after the text, memory reads
      // "cabq", and a candidate that overruns the end answers 3.
      for (std::size_t l = 1; l <= std::min<std::size_t>(length, 3); ++l)
        patterns.push_back(text.substr(length - l) + 'q');
      for (const string& pattern : patterns) {
        // The bytes after the text first repeat the pattern's last character,
        // so a candidate that lets them decide the result finds a false match;
        // then they differ from it, so a last-character hunt that overruns
        // the terminator does not stop there and reaches the next page.
        SharedString SubStr(pattern);
        for (char after : {pattern.back(), 'Z'}) {
          PagedString paged(text, layout.charsAt(length), string(1, after));
          // The first two starts, one near the middle and the last character. For a text of length
          // 1, Offset 2 is already N + 1 and must give 0.
          for (int32_t offset : {1, 2, static_cast<int32_t>(length / 2) + 1, static_cast<int32_t>(length)})
            log.Expect(candidate, SubStr.Handle(), paged.Handle(), offset, ModelPosEx(pattern, text, offset),
                       layout.what);
        }
      }
    }
  }
  return log.Take();
}

Failures CheckAddressResidues(TPosExFunction candidate, const CheckOptions& options) {
  FailureLog log(options);
  // Follows the same rule as the page layouts: if the last character may not end a page, the
  // terminator has to stay inside the page as well.
  const bool keepTerminator = !LastCharacterMayEndPage(options);
  for (std::size_t length = 1; length <= 40 && !log.Full(); ++length) {
    // Characters that recur only every 26 bytes, so each pattern below has
    // few matches and a hit in each byte of a word is told apart.
    string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    // None of these three occurs in the text. For "abc" they are "!", "c!" and "ca"; since BAIT
    // follows the text, the first two would be found by a candidate that reads past the end.
    std::vector<string> patterns{string(1, BAIT), string(1, text.back()) + BAIT, text.substr(length - 1) + text[0]};
    // For every position: its character alone, that character followed by a mismatch, the pair
    // starting there, and the whole rest if it has at most 9 characters.
    for (std::size_t i = 0; i < length; ++i) {
      patterns.push_back(text.substr(i, 1));
      patterns.push_back(text.substr(i, 1) + MISMATCH);
      if (i + 2 <= length) patterns.push_back(text.substr(i, 2));
      if (length - i <= 9) patterns.push_back(text.substr(i));
    }
    // Parallel to patterns: index p names the same pattern in both, once for the candidate and
    // once for the model. Built once per length and shared by all 16 residues.
    std::vector<SharedString> handles(patterns.begin(), patterns.end());
    const int32_t n = static_cast<int32_t>(length);
    for (std::size_t residue = 0; residue < 16 && !log.Full(); ++residue) {
      PagedString paged(text, PagedString::LatestStartAtResidue(length, residue, keepTerminator), string(1, BAIT));
      const string what = "text at residue " + std::to_string(residue) + " modulo 16, as late in its page as allowed";
      for (std::size_t p = 0; p < patterns.size(); ++p)
        for (int32_t offset : {1, 2, 3, 4, 5, 6, n - 1, n, n + 1})
          log.Expect(candidate, handles[p].Handle(), paged.Handle(), offset, ModelPosEx(patterns[p], text, offset),
                     what);
    }
  }
  return log.Take();
}

const std::vector<RefusalCase>& ContractRefusals() {
  // Each row can be answered with 0 from the pointers, the length fields and Offset alone, which
  // is why reading a character counts as a failure.
  static const std::vector<RefusalCase> cases = {
      {2, 5, 0, "Offset 0"},
      {2, 5, -22, "negative Offset"},
      {2, 5, INT32_MIN, "the smallest Offset"},
      {2, 5, INT32_MAX, "the largest Offset"},
      {2, 5, 6, "Offset N + 1"},
      {1, 5, 6, "one character, Offset N + 1"},
      {3, 5, 6, "three characters, Offset N + 1"},
      {2, 0, 1, "S with length field 0"},
      {0, 5, 1, "SubStr with length field 0"},
      {NULL_STRING, 5, 1, "null SubStr"},
      {2, NULL_STRING, 1, "null S"},
  };
  return cases;
}

const std::vector<RefusalCase>& FitRefusals() {
  // Here Offset - 1 + L exceeds N in every row: for L = 3, N = 5 and Offset 4 it is 6. With Offset
  // INT32_MAX - 1 the sum is INT32_MAX + 1, which does not fit in 32 bits and, if it wrapped to a
  // negative value, would look like a fit.
  static const std::vector<RefusalCase> cases = {
      {6, 5, 1, "SubStr longer than S, from Offset 1"},
      {6, 5, 2, "SubStr longer than S"},
      {3, 2, 1, "SubStr longer than S, by one character"},
      {3, 4, 3, "SubStr longer than the rest of S"},
      {3, 5, 4, "the first start position would end beyond byte N"},
      {3, 11, 10, "Offset beyond the last start position"},
      {3, 6, INT32_MAX - 1, "Offset - 1 + L beyond the largest 32-bit value"},
      {3, 6, INT32_MAX - 2, "Offset - 1 + L the largest 32-bit value"},
  };
  return cases;
}

Failures CheckRefusals(TPosExFunction candidate, std::span<const RefusalCase> cases, TUnreadable unreadable,
                       const CheckOptions& options) {
  FailureLog log(options);
  for (const RefusalCase& row : cases) {
    UnreadableCharacters text, unreadablePattern;
    // Declared outside the branches because SubStr keeps only its handle, which must stay valid
    // until Expect returns.
    std::unique_ptr<SharedString> readablePattern;
    CountedString SubStr = nullptr;
    if (row.L == NULL_STRING) {
      SubStr = nullptr;
    } else if (unreadable == TUnreadable::BothStrings) {
      SubStr = unreadablePattern.WithLength(row.L);
    } else {
      // A pattern of length 0 is built with one 'a' and emptied afterwards, so that the candidate
      // receives a non-null string with length field 0 and not the null case of its own row.
      readablePattern = std::make_unique<SharedString>(string(static_cast<std::size_t>(std::max(row.L, 1)), 'a'));
      if (row.L == 0) readablePattern->WriteLengthField(0);
      SubStr = readablePattern->Handle();
    }
    const CountedString S = row.N == NULL_STRING ? nullptr : text.WithLength(row.N);
    const string what = string(row.why) + " (a fault: a character of " +
                        (unreadable == TUnreadable::BothStrings ? "SubStr or S" : "S") + " was read)";
    // The last argument keeps the message from reading the characters. A read by the candidate
    // arrives as a fault, and the text in what explains what that fault means.
    log.Expect(candidate, SubStr, S, row.Offset, 0, what, false);
  }
  return log.Take();
}

Failures CheckRefusesBeforeReading(TPosExFunction candidate, TFitTest fitTest, const CheckOptions& options) {
  Failures failures = CheckRefusals(candidate, ContractRefusals(), TUnreadable::Text, options);
  // The fit rows apply only to candidates that compare the lengths before reading; others may read
  // characters first and would fault here. Each of the two runs has its own limit, so the joined
  // list can hold twice maxFailures.
  if (fitTest == TFitTest::BeforeReading) {
    Failures fit = CheckRefusals(candidate, FitRefusals(), TUnreadable::Text, options);
    failures.insert(failures.end(), fit.begin(), fit.end());
  }
  return failures;
}

Failures CheckCallerStateOnEveryExit(TPosExFunction candidate, const CheckOptions& options) {
  using namespace std::string_literals;
  // The rows vary pattern length, match position and kind of refusal to lead the candidate to
  // different returns; Expect checks the caller's state after each. In "xabcXabcd" from Offset 2,
  // "abcd" fails at its fourth character and is then found at 6.
  static const ContractCase cases[] = {
      {"ab", "xxab", -5, 0, "Offset below 1"},
      {"ab", "xxab", 4, 0, "no start position left"},
      {"", "zz", 1, 0, "empty SubStr"},
      {"a", "xyza", 2, 4, "one character"},
      {"d", "abcd", 3, 4, "one character on byte N"},
      {"ab", "abxab", 2, 4, "two characters"},
      {"abc", "abcxabc", 2, 5, "three characters"},
      {"abc", "xxxxxabc", 1, 6, "a match at the end after non-hits"},
      {"abc", "xxxxabcx", 2, 5, "a match inside"},
      {"abcd", "xabcdabcd", 2, 2, "four characters at Offset"},
      {"abcd", "xabcXabcd", 2, 6, "four characters after a failed hit"},
      {"abcde", "abcdexabcde", 2, 7, "five characters"},
      {"abcdefghi", "xxxxabcdefghixxxxxx", 2, 5, "nine characters"},
      {"xa", "aaaaaaxa", 1, 7, "repeated failed hits"},
      {"abq", "xxxxxabc", 1, 0, "every start position tried"},
      {"A\0"s, "xA", 1, 0, "a pattern ending in zero, its rest ending S"},
  };
  return CheckCases(candidate, cases, options);
}

Failures CheckContract(TPosExFunction candidate, const CheckOptions& options) {
  using Check = Failures (*)(TPosExFunction, const CheckOptions&);
  // Hand-written cases come first and the larger sweeps later, so a plain mistake is reported by a
  // short, readable input before the limit is used up.
  const Check checks[] = {CheckEdgeCases,         CheckZeroLengthFields, CheckSameObject,
                          CheckExtremeOffsets,    CheckExhaustiveShortStrings, CheckRandomCases,
                          CheckPageLayouts,       CheckAddressResidues};
  Failures all;
  for (Check check : checks) {
    Failures found = check(candidate, options);
    all.insert(all.end(), found.begin(), found.end());
    // Tested between checks, while each check counts from zero. With a limit of 10, 9 failures
    // followed by 10 more give a list of 19.
    if (all.size() >= options.maxFailures) break;
  }
  return all;
}

Failures CheckLargestLength(TPosExFunction candidate, const CheckOptions& options) {
  constexpr int32_t N = LargestText::LENGTH;
  // The text starts with "xq", ends with "ab" and has 'x' as its filler.
  const LargestText text("xq", "ab", 'x');
  struct Row {
    const char* SubStr;
    int32_t Offset;
    int32_t expected;
    const char* why;
  };
  // Each search starts within the last six bytes or matches at once at Offset 1, so none has to
  // cross the largely unmapped middle. Byte N is the largest 32-bit value, so a signed 32-bit
  // position that steps past it overflows. The "ab" row finds 'a' at N - 1 and 'b' at N.
  const Row rows[] = {
      {"b", N, N, "one character at byte N, from N"},
      {"q", N, 0, "one character, no match from N: the scan ends at byte N"},
      {"q", N - 5, 0, "one character, no match in the last bytes"},
      {"ab", N - 5, N - 1, "a match ending on byte N"},
      {"ax", N - 1, 0, "a failed verification at the last start position"},
      {"qx", N - 5, 0, "two characters, no hit up to byte N"},
      {"x", 1, 1, "one character matching at the start"},
      {"xq", 1, 1, "a match at the start"},
  };
  FailureLog log(options);
  for (const Row& row : rows) {
    SharedString SubStr(row.SubStr);
    const string what = string("text of length 2^31 - 1 ending in \"ab\": ") + row.why;
    log.Expect(candidate, SubStr.Handle(), text.Handle(), row.Offset, row.expected, what);
  }
  return log.Take();
}

std::string DescribeBytes(std::string_view bytes) {
  string text;
  // The unsigned type matters: a negative char would be widened with its sign, and byte 255 would
  // print as eight hex digits instead of \xff.
  for (unsigned char c : bytes) {
    // The quote and the backslash are escaped too, so a quoted string in a message can be read
    // back without doubt.
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      text += escaped;
    }
  }
  return text;
}

}  // namespace quarvel::testing
