#include "support/BrokenCandidates.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "candidates/PosExRTLUnit.h"

namespace quarvel::testing {

// ---- The broken candidates ------------------------------------------------

// Takes a negative Offset as 1.
static int32_t NegativeOffsetAsOne(CountedString SubStr, CountedString S, int32_t Offset) {
  return PosEx_RTLFixed(SubStr, S, Offset < 0 ? 1 : Offset);
}

// Folds "A".."Z" onto "a".."z" before comparing.
static int32_t CaseInsensitive(CountedString SubStr, CountedString S, int32_t Offset) {
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (n <= 0 || m <= 0 || Offset < 1) return 0;
  for (int64_t i = Offset - 1; i + n <= m; ++i) {
    int32_t j = 0;
    while (j < n && fold(S[i + j]) == fold(SubStr[j])) ++j;
    if (j == n) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

// A one-character fast path that bounds its scan with strlen, so a zero
// byte ends the text early.
__attribute__((no_sanitize("address", "undefined", "thread"))) static int32_t StopsAtZeroByte(CountedString SubStr, CountedString S,
                                                                     int32_t Offset) {
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  if (n <= 0 || m <= 0 || Offset < 1 || Offset > m) return 0;
  if (n != 1) return PosEx_RTLFixed(SubStr, S, Offset);
  const char* from = S + (Offset - 1);
  const void* hit = std::memchr(from, SubStr[0], std::strlen(from));
  return hit == nullptr ? 0 : static_cast<int32_t>(static_cast<const char*>(hit) - S) + 1;
}

// Decides emptiness from the pointer, so an emptied but non-null pattern
// matches everywhere.
static int32_t EmptinessFromPointer(CountedString SubStr, CountedString S, int32_t Offset) {
  if (SubStr == nullptr || S == nullptr || Offset < 1) return 0;
  const int32_t n = LengthOf(SubStr), m = LengthOf(S);
  for (int64_t i = Offset - 1; i + n <= m; ++i) {
    int32_t j = 0;
    while (j < n && S[i + j] == SubStr[j]) ++j;
    if (j == n) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

// Recognises one string passed twice and answers 1 at every offset.
int32_t SameObjectFoundEverywhere(CountedString SubStr, CountedString S, int32_t Offset) {
  if (SubStr == S && LengthOf(S) > 0 && Offset >= 1) return 1;
  return PosEx_RTLFixed(SubStr, S, Offset);
}

// Keeps the position in a byte: positions from 256 on wrap around.
static int32_t PositionInAByte(CountedString SubStr, CountedString S, int32_t Offset) {
  return static_cast<uint8_t>(PosEx_RTLFixed(SubStr, S, Offset));
}

// Takes bytes above 0x7F for negative values and never finds them.
static int32_t SkipsHighBytes(CountedString SubStr, CountedString S, int32_t Offset) {
  if (LengthOf(SubStr) > 0 && static_cast<signed char>(SubStr[0]) < 0) return 0;
  return PosEx_RTLFixed(SubStr, S, Offset);
}

// Reads both strings' first byte without looking at the pointers.
__attribute__((no_sanitize("address", "undefined", "thread"))) int32_t DereferencesEmptyStrings(CountedString SubStr,
                                                                              CountedString S, int32_t Offset) {
  const volatile char* pattern = SubStr;
  const volatile char* text = S;
  (void)*pattern;
  (void)*text;
  return PosEx_RTLFixed(SubStr, S, Offset);
}

// Executes an invalid instruction on a non-null pattern of length 0.
static int32_t TrapsOnEmptiedPattern(CountedString SubStr, CountedString S, int32_t Offset) {
  if (SubStr != nullptr && LengthOf(SubStr) == 0) __builtin_trap();
  return PosEx_RTLFixed(SubStr, S, Offset);
}

// Executes an invalid instruction for three pairs of test 2: two in one
// sweep over J, one in a later sweep.
int32_t TrapsOnThreePairs(CountedString SubStr, CountedString S, int32_t Offset) {
  if (LengthOf(SubStr) == 1 && LengthOf(S) == 1) {
    const auto k = static_cast<unsigned char>(SubStr[0]), j = static_cast<unsigned char>(S[0]);
    if ((k == 100 && (j == 150 || j == 151)) || (k == 200 && j == 5)) __builtin_trap();
  }
  return PosEx_RTLFixed(SubStr, S, Offset);
}

// Reads the byte 9 places in front of the pattern, one beyond its header.
__attribute__((no_sanitize("address", "undefined", "thread"))) static int32_t ReadsInFrontOfTheHeader(CountedString SubStr,
                                                                             CountedString S, int32_t Offset) {
  if (SubStr != nullptr) (void)*static_cast<const volatile char*>(SubStr - 9);
  return PosEx_RTLFixed(SubStr, S, Offset);
}

// Uses the terminator position of long texts as a sentinel: writes into S.
static int32_t WritesASentinel(CountedString SubStr, CountedString S, int32_t Offset) {
  constexpr int32_t LONG_TEXT = 4096;
  const int32_t m = LengthOf(S);
  if (m <= LONG_TEXT || LengthOf(SubStr) <= 0) return PosEx_RTLFixed(SubStr, S, Offset);
  volatile char* terminator = const_cast<char*>(S) + m;
  const char saved = *terminator;
  *terminator = SubStr[0];
  const int32_t result = PosEx_RTLFixed(SubStr, S, Offset);
  *terminator = saved;
  return result;
}

// Allowed reads: both headers, and the last byte of the aligned 16-byte
// block that holds each terminator position.
__attribute__((no_sanitize("address", "undefined", "thread"))) static int32_t ReadsHeadersAndTheTerminatorBlock(CountedString SubStr,
                                                                                       CountedString S,
                                                                                       int32_t Offset) {
  for (CountedString string : {SubStr, S}) {
    if (string == nullptr) continue;
    for (int offset = -HEADER_SIZE; offset < 0; ++offset) (void)static_cast<const volatile char*>(string)[offset];
    const auto terminator = reinterpret_cast<std::uintptr_t>(string) + static_cast<std::uint32_t>(LengthOf(string));
    (void)*reinterpret_cast<const volatile char*>(terminator | 15);
  }
  return PosEx_RTLFixed(SubStr, S, Offset);
}

// ---- The table --------------------------------------------------------------


std::string Message(const std::string& rest) { return "Function failed in Validate" + rest; }

// Test 12 at K = 0, J = 255: [0] in 255, 254, ..., 1, 0. The message shows
// each string up to its first zero byte.
static std::string Test12At256() {
  std::string descending;
  for (int byte = 255; byte >= 1; --byte) descending += static_cast<char>(byte);
  return Message("12 SubString:  String: " + descending + " Offset: 1");
}

const std::vector<BrokenCase>& BrokenCases() {
  static const std::vector<BrokenCase> cases = {
      {"NegativeOffsetAsOne", NegativeOffsetAsOne, "Running Validate1",
       Message("1 SubString: kip String: abcdefghkip Offset: -22"), "row 13 would give 9"},
      {"CaseInsensitive", CaseInsensitive, "Running Validate2", Message("2 SubString: A String: a Offset: 1"),
       "the first capital against its small letter"},
      {"StopsAtZeroByte", StopsAtZeroByte, "Running Validate3", Message("3 SubString:  String:  Offset: 1"),
       "[0] in [0 0] expects 1; both strings end at their zero byte in the message"},
      {"EmptinessFromPointer", EmptinessFromPointer, "Running Validate8",
       Message("8 SubString:  String: zz Offset: 1"), "the emptied \"zz\" is found at 1"},
      {"PositionInAByte", PositionInAByte, "Running Validate12", Test12At256(),
       "the first position beyond 255 is 256 at K = 0, J = 255"},
      {"SkipsHighBytes", SkipsHighBytes, "Running Validate2", Message("2 SubString: \x80 String: \x80 Offset: 1"),
       "bytes above 0x7F are characters like any other"},
      {"TrapsOnEmptiedPattern", TrapsOnEmptiedPattern, "Running Validate8", "",
       "a fault in test 8 leaves the test as an exception: no message box"},
      {"ReadsInFrontOfTheHeader", ReadsInFrontOfTheHeader, "Running Validate20", "",
       "the page in front of the pattern's header is inaccessible"},
      {"WritesASentinel", WritesASentinel, "Running Validate20", "", "both strings lie in read-only pages"},
      {"ReadsHeadersAndTheTerminatorBlock", ReadsHeadersAndTheTerminatorBlock, nullptr, "",
       "reads the contract allows never fault"},
  };
  return cases;
}

const BrokenCase& BrokenCaseNamed(const std::string& name) {
  for (const BrokenCase& broken : BrokenCases())
    if (broken.name == name) return broken;
  throw std::out_of_range("no broken case " + name);
}

}  // namespace quarvel::testing
