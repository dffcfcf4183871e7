// A checker that runs any candidate against the PosEx contract: the table of
// contract edge cases, exhaustive short strings over small alphabets, random
// cases, offsets at both ends of the 32-bit range, non-null strings with a
// length field of 0, one object as both arguments, strings placed next to
// inaccessible pages, and texts at every address residue modulo 16. Every
// call runs under the fault guard, so a fault is reported as a failure, with
// marks in the callee-saved registers and in the upper half of rdx, so a
// register not given back or an Offset used without extension fails too.
// Each check returns the descriptions of its first failures; an empty list
// means the candidate passed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "candidates/CandidateTable.h"
#include "candidates/CountedString.h"

namespace quarvel::testing {

struct ContractCase {
  std::string SubStr;
  std::string S;
  int32_t Offset;
  int32_t expected;
  const char* why;
};

// The contract computed independently on plain byte strings.
int32_t ModelPosEx(std::string_view SubStr, std::string_view S, int32_t Offset);

// The contract's edge list, as literal cases with their expected results.
const std::vector<ContractCase>& ContractEdgeCases();

struct CheckOptions {
  // False for candidates that never read the terminator: they are also run on
  // texts whose last character ends a page followed by an inaccessible page.
  bool mayReadTerminator = true;
  // True for candidates that read past the last character of S only within
  // naturally aligned blocks that begin at or before it, so never in another
  // page: they are run on the same page layouts as strict readers.
  bool staysInLastCharacterPage = false;
  std::size_t maxFailures = 5;
  uint32_t seed = 20261221;
};

using Failures = std::vector<std::string>;

// Runs the given cases, each on fresh heap strings.
Failures CheckCases(TPosExFunction candidate, std::span<const ContractCase> cases,
                    const CheckOptions& options = {});

// Whether the options allow a text whose last character ends its page.
bool LastCharacterMayEndPage(const CheckOptions& options);

Failures CheckEdgeCases(TPosExFunction candidate, const CheckOptions& options = {});
Failures CheckExhaustiveShortStrings(TPosExFunction candidate, const CheckOptions& options = {});
Failures CheckRandomCases(TPosExFunction candidate, const CheckOptions& options = {});
Failures CheckExtremeOffsets(TPosExFunction candidate, const CheckOptions& options = {});
Failures CheckZeroLengthFields(TPosExFunction candidate, const CheckOptions& options = {});
Failures CheckSameObject(TPosExFunction candidate, const CheckOptions& options = {});
Failures CheckPageLayouts(TPosExFunction candidate, const CheckOptions& options = {});
// Texts of lengths 1 to 40 starting at every residue modulo 16, each as late
// in its page as the candidate's reads allow (the last character or the
// terminator ending the page where the residue permits), an inaccessible page
// behind; a match in each byte and at the last start position, failed hits
// and hits beyond the last start position, from Offsets 1 to 6 and the end.
Failures CheckAddressResidues(TPosExFunction candidate, const CheckOptions& options = {});

// Inputs the entry checks refuse, given as lengths: the characters of S (and
// of SubStr too, where asked) lie in an inaccessible page, so a candidate
// that reads one before it refuses faults. NULL_STRING stands for the null
// handle.
inline constexpr int32_t NULL_STRING = -1;
struct RefusalCase {
  int32_t L;
  int32_t N;
  int32_t Offset;
  const char* why;
};

enum class TUnreadable { Text, BothStrings };

// The refusals every candidate makes before reading a character of S.
const std::vector<RefusalCase>& ContractRefusals();
// Offsets that leave too few characters for SubStr, which the candidates
// whose fit test comes first refuse before reading a character of S.
const std::vector<RefusalCase>& FitRefusals();

// Runs the given refusals; each must return 0 without a fault. A readable
// SubStr is L letters 'a'.
Failures CheckRefusals(TPosExFunction candidate, std::span<const RefusalCase> cases, TUnreadable unreadable,
                       const CheckOptions& options = {});
// The contract's refusals with S unreadable, and the fit refusals where the
// fit test comes before the first read.
Failures CheckRefusesBeforeReading(TPosExFunction candidate, TFitTest fitTest, const CheckOptions& options = {});

// Inputs that leave through every kind of exit (refused, a match at once,
// after failed hits, after non-hits, no match, every start position tried),
// each with marked callee-saved registers, caller's frame and upper half of
// rdx: every exit gives the caller its state back.
Failures CheckCallerStateOnEveryExit(TPosExFunction candidate, const CheckOptions& options = {});

// Every check above, in this order.
Failures CheckContract(TPosExFunction candidate, const CheckOptions& options = {});

// Searches near the end of a text of the largest length, 2^31 - 1, and
// matches at its start (see LargestText): no index may wrap past the largest
// 32-bit value. Not part of CheckContract, as it maps 2 GiB of address space;
// throws std::system_error when that is not possible.
Failures CheckLargestLength(TPosExFunction candidate, const CheckOptions& options = {});

// Readable form of a byte string for failure messages ("ab\x00\xff").
std::string DescribeBytes(std::string_view bytes);

}  // namespace quarvel::testing
