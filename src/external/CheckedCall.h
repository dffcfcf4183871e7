// Calls a loaded candidate through a checking stub that gives it known
// values in the registers its caller may rely on, and checks after every
// call what the System V calling convention says a function must give back:
// rbx, rbp and r12 to r15 as they were, the stack pointer where it was, the
// direction flag clear, and the x87 and SSE control words unchanged. The
// stub keeps the candidate's last answer and a digest of all its answers in
// order. One thread at a time uses it: the child process that runs the
// candidate.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "candidates/CountedString.h"
#include "harness/AnswerDigest.h"

namespace quarvel::external {

// What a call changed that it had to leave as it found it.
class TCallingConventionBroken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The call that broke the convention last: its input and answer, copied
// when it was found, and what changed.
struct TBrokenCall {
  std::string pattern, text;
  int32_t offset = 0;
  int32_t answer = 0;
  std::string changes;
};
const std::optional<TBrokenCall>& LastBrokenCall();

// Makes the stub call candidate and starts its digest afresh.
void CheckCallsOf(TPosExFunction candidate);

// The stub: called like the candidate, it calls the one CheckCallsOf named;
// a call that changed what it must keep raises TCallingConventionBroken
// ("changed rbp", "left the x87 control word changed") once the stub has
// put the caller's state back.
TPosExFunction CheckedCandidate();

// The timed calls' sample (harness/SampledCalls.h): the stub, with marks
// drawn afresh that no candidate can tell from its caller's registers, for
// candidate, and the program's floating-point control words and direction
// flag as they are now, which every direct call before a sampled one had to
// leave as they are. Returns the function to sample with: it raises
// TCallingConventionBroken ("left the SSE control word changed in a timed
// call") when what an earlier direct call left differs, else calls the stub.
TPosExFunction CheckTimedCallsOf(TPosExFunction candidate);

// The sampling rule of timed calls: one pass (or batch) in this many makes
// a call through the stub, from a first one drawn by RandomFirstSample (0 ..
// SAMPLED_PASS_INTERVAL - 1) that no candidate can foresee.
inline constexpr uint32_t SAMPLED_PASS_INTERVAL = 64;
uint32_t RandomFirstSample();

// CheckTimedCallsOf in parts, for a process that times several candidates
// in turns: the program's state as it is now is what every direct call must
// leave; StateLeftByTimedCalls, after one candidate's calls, says what they
// left otherwise ("left the direction flag set in a timed call") and puts
// the program's state back; SampleTimedCallOf gives the function that
// samples candidate, with marks drawn afresh, against the state held before.
void HoldTimedCallsToTheProgramsState();
std::optional<std::string> StateLeftByTimedCalls();
TPosExFunction SampleTimedCallOf(TPosExFunction candidate);

// The answer the last call through the stub gave, when it was for exactly
// these arguments and it returned.
std::optional<int32_t> LastCheckedAnswer(CountedString SubStr, CountedString S, int32_t Offset);

// The answers the stub has seen since CheckCallsOf.
TAnswersDigest CheckedAnswers();

}  // namespace quarvel::external
