// The function libFuzzer calls with each input it makes: the bytes read as
// a case (fuzz/FuzzInput.h), the candidate this program was linked with
// called on it with every check `quarvel-cli fuzz` makes (the result
// against the reference's, reads and writes against inaccessible pages,
// the registers, flags and control words), each string placed as the case
// says. A failure is printed and ends the program with abort(), so the
// fuzzer keeps the input as a crash file, which `quarvel-cli fuzz --replay`
// runs again. The candidate comes in as QuarvelCoverageCandidate, the name
// scripts/coverage-fuzzer.sh gives the chosen symbol at the link.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "candidates/CandidateTable.h"
#include "fuzz/CaseCheck.h"
#include "fuzz/FuzzInput.h"

extern "C" int32_t QuarvelCoverageCandidate(quarvel::CountedString SubStr, quarvel::CountedString S,
                                            int32_t Offset);

namespace {

using namespace quarvel;

// A string as the report shows it: its length, and its bytes in
// hexadecimal when it is short enough to read.
std::string Shown(const std::string& chars) {
  std::string text = std::to_string(chars.size()) + " bytes";
  if (chars.size() > 64) return text;
  text += ":";
  char hex[4];
  for (const char c : chars) {
    std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned char>(c));
    text += hex;
  }
  return text;
}

void Report(const fuzz::TFuzzCase& c, const fuzz::TCaseFailure& failure) {
  std::fprintf(stderr,
               "\nThe candidate failed: %s\n  pattern %s\n  text %s\n  offset %d, expected %d, returned %s\n"
               "Run the crash file named below again, shrunk and placed as here, with\n"
               "  quarvel-cli fuzz --replay CRASH_FILE --candidate YOUR_LIBRARY.so\n",
               (failure.kind == fuzz::TCheckKind::WrongResult
                    ? failure.reason
                    : std::string(fuzz::CheckKindName(failure.kind)) + ": " + failure.reason)
                   .c_str(),
               Shown(c.pattern).c_str(),
               Shown(c.text).c_str(), c.Offset, failure.expected,
               failure.returned ? std::to_string(*failure.returned).c_str() : "none");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // One arena for the process: libFuzzer calls from one thread.
  static fuzz::TCaseArena arena;
  const fuzz::TFuzzCase c = fuzz::DecodeFuzzInput({reinterpret_cast<const char*>(data), size});
  const std::optional<fuzz::TCaseFailure> failure =
      fuzz::CheckCase(QuarvelCoverageCandidate, CandidateEntry(0).function, arena, c);
  if (!failure) return 0;
  Report(c, *failure);
  std::abort();
}
