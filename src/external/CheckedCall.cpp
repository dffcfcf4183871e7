#include "external/CheckedCall.h"

#include <sys/random.h>

#include <cstddef>

namespace quarvel::external {
namespace {

constexpr int KEPT_REGISTERS = 6;
constexpr const char* KEPT_REGISTER_NAMES[KEPT_REGISTERS] = {"rbx", "rbp", "r12", "r13", "r14", "r15"};
constexpr uint64_t DIRECTION_FLAG = 0x400;
constexpr uint32_t SSE_CONTROL_BITS = 0xFFC0;
// The tag word's place in the x87 environment, and its value when no
// register of the x87 stack holds a value, as a function must leave it.
constexpr int X87_TAG_WORD = 2;
constexpr uint32_t X87_ALL_EMPTY = 0xFFFF;

// Marks that no register holds by chance: a candidate that leaves one as it
// found it gives back exactly these values.
constexpr uint64_t REGISTER_MARKS[KEPT_REGISTERS] = {
    0x5eb1a3c0ffee0001, 0x5eb1a3c0ffee0102, 0x5eb1a3c0ffee0203,
    0x5eb1a3c0ffee0304, 0x5eb1a3c0ffee0405, 0x5eb1a3c0ffee0506,
};

}  // namespace

// The stub's state; CheckedCall.S reads and writes it by the offsets below.
struct TCheckedCallState {
  TPosExFunction target;
  uint64_t marks[KEPT_REGISTERS];
  uint64_t after[KEPT_REGISTERS];
  uint64_t stackBefore;
  uint64_t stackAfter;
  uint64_t flagsAfter;
  uint64_t digest;
  uint64_t calls;
  CountedString subStr;
  CountedString s;
  int32_t offset;
  int32_t answer;
  uint32_t mxcsrBefore;
  uint32_t mxcsrAfter;
  uint16_t x87Before;
  uint16_t x87After;
  uint32_t answered;
  void (*broken)();
  // The x87 environment as the target left it (fnstenv): the tag word, its
  // third word, says which registers of the x87 stack hold a value.
  uint32_t x87Environment[7];
};
static_assert(offsetof(TCheckedCallState, marks) == 8 && offsetof(TCheckedCallState, after) == 56);
static_assert(offsetof(TCheckedCallState, stackBefore) == 104 && offsetof(TCheckedCallState, flagsAfter) == 120);
static_assert(offsetof(TCheckedCallState, digest) == 128 && offsetof(TCheckedCallState, subStr) == 144);
static_assert(offsetof(TCheckedCallState, offset) == 160 && offsetof(TCheckedCallState, mxcsrBefore) == 168);
static_assert(offsetof(TCheckedCallState, x87Before) == 176 && offsetof(TCheckedCallState, answered) == 180);
static_assert(offsetof(TCheckedCallState, broken) == 184 && offsetof(TCheckedCallState, x87Environment) == 192);

}  // namespace quarvel::external

extern "C" {
__attribute__((visibility("hidden"))) quarvel::external::TCheckedCallState QuarvelCheckedCallState;
int32_t QuarvelCheckedCall(quarvel::CountedString SubStr, quarvel::CountedString S, int32_t Offset);
}

namespace quarvel::external {
namespace {

TCheckedCallState& State() { return QuarvelCheckedCallState; }

// "changed rbp", "changed rsp, left the direction flag set", ...
std::string WhatChanged() {
  const TCheckedCallState& state = State();
  std::string changes;
  const auto add = [&](const char* change) { changes += (changes.empty() ? "" : ", ") + std::string(change); };
  for (int i = 0; i < KEPT_REGISTERS; ++i)
    if (state.after[i] != state.marks[i]) add(("changed " + std::string(KEPT_REGISTER_NAMES[i])).c_str());
  if (state.stackAfter != state.stackBefore) add("changed rsp");
  if (state.flagsAfter & DIRECTION_FLAG) add("left the direction flag set");
  if (state.x87After != state.x87Before) add("left the x87 control word changed");
  if ((state.x87Environment[X87_TAG_WORD] & 0xFFFF) != X87_ALL_EMPTY) add("left values on the x87 stack");
  if ((state.mxcsrAfter ^ state.mxcsrBefore) & SSE_CONTROL_BITS) add("left the SSE control word changed");
  return changes;
}

std::optional<TBrokenCall> lastBroken;

// A length of zero or below gives an empty string, so a negative one never turns into a huge size.
std::string Bytes(CountedString s) {
  const int32_t length = LengthOf(s);
  return length > 0 ? std::string(s, static_cast<std::size_t>(length)) : std::string();
}

[[noreturn]] void RaiseBroken() {
  const TCheckedCallState& state = State();
  lastBroken = TBrokenCall{Bytes(state.subStr), Bytes(state.s), state.offset, state.answer, WhatChanged()};
  throw TCallingConventionBroken(lastBroken->changes);
}

}  // namespace

const std::optional<TBrokenCall>& LastBrokenCall() { return lastBroken; }

void CheckCallsOf(TPosExFunction candidate) {
  lastBroken.reset();
  TCheckedCallState& state = State();
  state = TCheckedCallState{};
  state.target = candidate;
  for (int i = 0; i < KEPT_REGISTERS; ++i) state.marks[i] = REGISTER_MARKS[i];
  state.digest = ANSWER_FOLD_START;
  state.broken = RaiseBroken;
}

TPosExFunction CheckedCandidate() { return QuarvelCheckedCall; }

std::optional<int32_t> LastCheckedAnswer(CountedString SubStr, CountedString S, int32_t Offset) {
  const TCheckedCallState& state = State();
  // Other arguments than those of the last call give nullopt rather than a stale answer.
  if (!state.answered || state.subStr != SubStr || state.s != S || state.offset != Offset) return std::nullopt;
  return state.answer;
}

TAnswersDigest CheckedAnswers() { return {State().digest, State().calls}; }

namespace {

// What a direct call leaves for the calls after it: the control words (the
// SSE one without its sticky flags), the direction flag and the x87 tag word.
struct TLeftState {
  uint16_t x87 = 0;
  uint32_t mxcsr = 0;
  bool direction = false;
  uint16_t x87Tags = 0;
  bool operator==(const TLeftState&) const = default;
};

TLeftState LeftState() {
  TLeftState state;
  uint64_t flags = 0;
  uint32_t environment[7] = {};
  __asm__ volatile("fnstcw %0\n\tstmxcsr %1\n\tpushfq\n\tpop %2\n\tfnstenv %3\n\tfldenv %3"
                   : "=m"(state.x87), "=m"(state.mxcsr), "=r"(flags), "=m"(environment));
  state.mxcsr &= SSE_CONTROL_BITS;
  state.direction = (flags & DIRECTION_FLAG) != 0;
  state.x87Tags = static_cast<uint16_t>(environment[X87_TAG_WORD]);
  return state;
}

TLeftState expectedLeft;

// Puts the program's state back: the direction flag clear, the x87 stack
// empty, the control words as they were.
void RestoreLeftState() {
  uint32_t mxcsr = 0;
  __asm__ volatile("cld\n\tfninit\n\tstmxcsr %0" : "=m"(mxcsr));
  mxcsr = (mxcsr & ~SSE_CONTROL_BITS) | expectedLeft.mxcsr;
  __asm__ volatile("fldcw %0\n\tldmxcsr %1" : : "m"(expectedLeft.x87), "m"(mxcsr));
}

// "left the direction flag set in a timed call": what the direct calls
// since the last look left that they had to keep, the program's state put
// back; nothing when they kept it.
std::optional<std::string> ChangesLeft() {
  const TLeftState left = LeftState();
  if (left == expectedLeft) return std::nullopt;
  std::string changes;
  const auto add = [&](const char* change) { changes += (changes.empty() ? "" : ", ") + std::string(change); };
  if (left.direction) add("left the direction flag set");
  if (left.x87 != expectedLeft.x87) add("left the x87 control word changed");
  if (left.x87Tags != X87_ALL_EMPTY) add("left values on the x87 stack");
  if (left.mxcsr != expectedLeft.mxcsr) add("left the SSE control word changed");
  RestoreLeftState();
  return changes + " in a timed call";
}

int32_t CheckedTimedCall(CountedString SubStr, CountedString S, int32_t Offset) {
  if (std::optional<std::string> changes = ChangesLeft()) {
    lastBroken = TBrokenCall{Bytes(SubStr), Bytes(S), Offset, 0, *changes};
    throw TCallingConventionBroken(lastBroken->changes);
  }
  return QuarvelCheckedCall(SubStr, S, Offset);
}

}  // namespace

uint32_t RandomFirstSample() {
  uint32_t first = 0;
  if (::getrandom(&first, sizeof first, 0) != static_cast<ssize_t>(sizeof first))
    throw std::runtime_error("no random first pass for the sample of timed calls");
  return first % SAMPLED_PASS_INTERVAL;
}

void HoldTimedCallsToTheProgramsState() {
  expectedLeft = LeftState();
  expectedLeft.x87Tags = X87_ALL_EMPTY;
}

std::optional<std::string> StateLeftByTimedCalls() { return ChangesLeft(); }

TPosExFunction SampleTimedCallOf(TPosExFunction candidate) {
  CheckCallsOf(candidate);
  TCheckedCallState& state = State();
  if (::getrandom(state.marks, sizeof state.marks, 0) != static_cast<ssize_t>(sizeof state.marks))
    throw std::runtime_error("no random marks for the checking stub");
  return CheckedTimedCall;
}

TPosExFunction CheckTimedCallsOf(TPosExFunction candidate) {
  HoldTimedCallsToTheProgramsState();
  return SampleTimedCallOf(candidate);
}

}  // namespace quarvel::external
