#include "external/IsolatedFuzz.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "external/CandidateChildReports.h"
#include "external/ChildProcess.h"
#include "external/FuzzStream.h"
#include "external/CallServer.h"
#include "fuzz/CallCheck.h"
#include "fuzz/CaseArena.h"
#include "fuzz/CaseGenerator.h"
#include "fuzz/Shrinker.h"

namespace quarvel::external {
namespace {

using fuzz::TCaseFailure;
using fuzz::TCheckKind;
using fuzz::TFuzzCase;

void WriteCase(TPayloadWriter& writer, const TFuzzCase& c) {
  writer.Bytes(c.pattern).Bytes(c.text).I32(c.Offset).Bool(c.samePointer);
  for (const fuzz::TStringPlacement* p : {&c.patternPlacement, &c.textPlacement})
    writer.U32(static_cast<uint32_t>(p->edge)).U32(p->residue).U32(p->terminator).U32(static_cast<uint32_t>(p->form))
        .I32(p->refCount);
}

TFuzzCase ReadCase(TPayloadReader& reader) {
  TFuzzCase c;
  c.pattern = reader.Bytes();
  c.text = reader.Bytes();
  c.Offset = reader.I32();
  c.samePointer = reader.Bool();
  for (fuzz::TStringPlacement* p : {&c.patternPlacement, &c.textPlacement}) {
    const uint32_t edge = reader.U32(), residue = reader.U32(), terminator = reader.U32(), form = reader.U32();
    p->refCount = reader.I32();
    if (edge > static_cast<uint32_t>(fuzz::TEdge::TightBeforeGuard) || residue > 63 || terminator > 255 ||
        form > static_cast<uint32_t>(fuzz::TStringForm::ZeroLengthField))
      throw TProtocolError("the candidate's process sent a case that does not exist");
    p->edge = static_cast<fuzz::TEdge>(edge);
    p->residue = static_cast<uint8_t>(residue);
    p->terminator = static_cast<uint8_t>(terminator);
    p->form = static_cast<fuzz::TStringForm>(form);
  }
  if (c.pattern.size() > fuzz::LONGEST_STRING || c.text.size() > fuzz::LONGEST_STRING ||
      (c.samePointer && c.pattern != c.text))
    throw TProtocolError("the candidate's process sent a case that does not exist");
  return c;
}

// Raised from a report once no more answers are needed: the child is ended.
struct TEnoughAnswers {};

// Fills c with case i of those a child runs.
using TCaseAt = std::function<void(std::size_t i, TFuzzCase& c)>;

// A call of the candidate as this process judged it from the child's
// observations: with the Offset's register marked, and again clean.
struct TJudgedCall {
  fuzz::TCallOutcome marked, clean;
  // The verdict against the reference's answer.
  std::optional<TCaseFailure> Failure(int32_t expected) const {
    return fuzz::JudgeWithCleanOffset(marked, clean, expected);
  }
};

fuzz::TCallObservation ReadObservation(TPayloadReader& reader) {
  const std::string bytes = reader.Bytes();
  fuzz::TCallObservation observed;
  if (bytes.size() != sizeof observed) throw TProtocolError("the candidate's process sent an unexpected report");
  std::memcpy(&observed, bytes.data(), sizeof observed);
  return observed;
}

// The candidate's calls on cases 0 to count - 1 in a fresh child, in
// order, one report each with what each call did, twice (the Offset's
// register marked, then clean), which this process judges on its own
// placement of the case. onCall hears of each as it arrives and returns
// false once no more are needed, which ends the child (as Finished).
// Returns how many arrived: fewer than count when the child ended early
// (end says how).
std::size_t CallEachInChild(const TExternalCandidate& candidate, std::size_t count, const TCaseAt& caseAt,
                            std::chrono::milliseconds timeout, TLoadReport& report, TChildEnd& end,
                            const std::function<bool(std::size_t, const TJudgedCall&)>& onCall) {
  std::size_t arrived = 0;
  fuzz::TCaseArena judging;
  TFuzzCase judged;
  try {
    end = RunInChild(
        [&](TReportChannel& channel) {
          const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
          if (function == nullptr) return;
          fuzz::TCaseArena arena;
          TFuzzCase c;
          for (std::size_t i = 0; i < count; ++i) {
            caseAt(i, c);
            const fuzz::TCallObservation marked = fuzz::ObserveCall(function, arena.Place(c), c.Offset, &arena);
            const fuzz::TCallObservation clean =
                fuzz::ObserveCall(function, arena.Place(c), c.Offset, &arena, fuzz::REGISTER_MARKS_OFFSET_CLEAN);
            channel.Send(TMessageType::Result,
                         TPayloadWriter()
                             .Bytes(std::string(reinterpret_cast<const char*>(&marked), sizeof marked))
                             .Bytes(std::string(reinterpret_cast<const char*>(&clean), sizeof clean))
                             .Payload());
          }
        },
        timeout, [&](const TMessage& message) {
          if (ReadLoadReport(message, report)) return;
          if (message.type != TMessageType::Result || arrived == count)
            throw TProtocolError("the candidate's process sent an unexpected report");
          TPayloadReader reader(message.payload);
          const fuzz::TCallObservation marked = ReadObservation(reader);
          const fuzz::TCallObservation clean = ReadObservation(reader);
          reader.End();
          caseAt(arrived, judged);
          const fuzz::TPlacedCase placed = judging.Place(judged);
          const TJudgedCall call{fuzz::JudgeCall(marked, placed, &judging),
                                 fuzz::JudgeCall(clean, placed, &judging, fuzz::REGISTER_MARKS_OFFSET_CLEAN)};
          if (!onCall(arrived++, call)) throw TEnoughAnswers{};
        });
  } catch (const TEnoughAnswers&) {
    end = TChildEnd{};
  }
  return arrived;
}

int32_t ReferenceAnswer(TPosExFunction reference, const TFuzzCase& c) {
  fuzz::TCaseArena arena;
  const fuzz::TPlacedCase placed = arena.Place(c);
  return reference(placed.SubStr, placed.S, c.Offset);
}

// A failure made of how a child ended.
TCaseFailure EndedFailure(std::string reason) {
  TCaseFailure failure;
  failure.kind = TCheckKind::Fault;
  failure.reason = std::move(reason);
  return failure;
}

// Shrinking a case that crashes or hangs: an attempt counts as hanging once
// its call has run this long (or the time-out, when shorter). The shrunk
// case is run again with the whole time-out before it is reported.
constexpr std::chrono::milliseconds HANG_ATTEMPT_LIMIT{200};
// The most such a shrink takes; the smallest case found by then is kept.
constexpr std::chrono::seconds ENDING_SHRINK_TIME{20};

// A failing case shrunk in a child by shrink(the candidate's function);
// none when the child could not.
std::optional<TFuzzCase> ShrinkInChild(const TExternalCandidate& candidate, std::chrono::milliseconds timeout,
                                       const std::function<fuzz::TShrunkCase(TPosExFunction)>& shrink,
                                       std::size_t& attempts, TConfinement confinement = TConfinement::Now) {
  TLoadReport report;
  std::optional<TFuzzCase> shrunk;
  RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source, confinement);
        if (function == nullptr) return;
        const fuzz::TShrunkCase found = shrink(function);
        TPayloadWriter writer;
        WriteCase(writer, found.fuzzCase);
        writer.U32(static_cast<uint32_t>(found.attempts));
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report)) return;
        if (message.type != TMessageType::Result || shrunk)
          throw TProtocolError("the candidate's process sent an unexpected report");
        TPayloadReader reader(message.payload);
        shrunk = ReadCase(reader);
        attempts = reader.U32();
        reader.End();
      });
  return shrunk;
}

// A case that fails by its answer, shrunk in a child that calls the
// candidate itself.
std::optional<TFuzzCase> ShrinkAnswerInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                                             const TFuzzCase& failing, const TCaseFailure& failure,
                                             std::chrono::milliseconds timeout, std::size_t& attempts) {
  return ShrinkInChild(
      candidate, timeout,
      [&](TPosExFunction function) {
        const fuzz::TFuzzFailure found = fuzz::ShrinkFailure(function, reference, failing, failure, 0);
        return fuzz::TShrunkCase{found.fuzzCase, found.shrinkAttempts};
      },
      attempts);
}

// A case a child crashed or hung on, shrunk in a child that makes each
// attempt's call in a process of its own (TCallServer): an attempt keeps
// failing when that process ends as the child did.
std::optional<TFuzzCase> ShrinkEndInChild(const TExternalCandidate& candidate, const TFuzzCase& failing,
                                          const TChildEnd& end, std::chrono::milliseconds timeout,
                                          std::size_t& attempts) {
  const std::chrono::milliseconds limit = std::min(timeout, HANG_ATTEMPT_LIMIT);
  return ShrinkInChild(
      candidate, timeout + ENDING_SHRINK_TIME,
      [&](TPosExFunction function) {
        fuzz::TCaseArena arena;
        TCallServer server(function, arena);
        const auto until = std::chrono::steady_clock::now() + ENDING_SHRINK_TIME;
        return fuzz::Shrink(failing, [&](const TFuzzCase& smaller) {
          return std::chrono::steady_clock::now() < until && SameEnd(server.Call(smaller, limit), end);
        });
      },
      // The calls are the serving processes', each confined as it starts.
      attempts, TConfinement::Later);
}

// How one call of the candidate on c goes in a fresh child, as judged
// here, or none when the child ended without one (end says how).
std::optional<TJudgedCall> CallOnceInChild(const TExternalCandidate& candidate, const TFuzzCase& c,
                                           std::chrono::milliseconds timeout, TLoadReport& report, TChildEnd& end) {
  std::optional<TJudgedCall> outcome;
  CallEachInChild(
      candidate, 1, [&](std::size_t, TFuzzCase& into) { into = c; }, timeout, report, end,
      [&](std::size_t, const TJudgedCall& call) {
        outcome = call;
        return true;
      });
  return outcome;
}

// The case's failure as a fresh child and the reference see it; none when
// it passes there.
std::optional<TCaseFailure> Confirm(const TExternalCandidate& candidate, TPosExFunction reference,
                                    const TFuzzCase& c, std::chrono::milliseconds timeout) {
  TLoadReport report;
  TChildEnd end;
  const std::optional<TJudgedCall> call = CallOnceInChild(candidate, c, timeout, report, end);
  if (!call) return EndedFailure(EndedBadly(candidate.source, report, end, "on this case"));
  return call->Failure(ReferenceAnswer(reference, c));
}

// A fresh child, given the whole time-out, ends on the case as the one
// that found it did.
bool ConfirmEnd(const TExternalCandidate& candidate, const TFuzzCase& c, const TChildEnd& end,
                std::chrono::milliseconds timeout) {
  TLoadReport report;
  TChildEnd ended;
  return !CallOnceInChild(candidate, c, timeout, report, ended) && report.loaded && SameEnd(ended, end);
}

// The chunks the run still needs that a child ended in (each worker's next
// one), run again case by case in a fresh child in the order of their
// numbers, up to the first that fails: by an answer judged here, or as the
// case the child crashed or hung on. Every case below it is then checked,
// so each worker moves past its chunk. False when the candidate got through
// them all this time.
bool LocateInChild(const TExternalCandidate& candidate, TPosExFunction reference, const fuzz::TFuzzOptions& options,
                   std::chrono::milliseconds timeout, TFuzzLedger& ledger) {
  std::vector<uint64_t> order;
  for (unsigned w = 0; w < ledger.sweep.Jobs(); ++w) {
    uint64_t first = 0, count = 0;
    if (!ledger.NeededNext(w, false, first, count)) continue;
    for (uint64_t i = 0; i < count && first + i < ledger.sweep.FirstFailure(); ++i) order.push_back(first + i);
    ++ledger.next[w];
  }
  std::sort(order.begin(), order.end());
  const fuzz::TCaseGenerator generator(options.seed);
  fuzz::TCaseArena arena;
  TFuzzCase c;
  TLoadReport report;
  TChildEnd end;
  bool judged = false;
  const std::size_t answered = CallEachInChild(
      candidate, order.size(), [&](std::size_t i, TFuzzCase& into) { generator.Generate(order[i], into); }, timeout,
      report, end, [&](std::size_t i, const TJudgedCall& call) {
        const fuzz::TCaseLabel label = generator.Generate(order[i], c);
        const fuzz::TPlacedCase placed = arena.Place(c);
        ledger.sweep.Checked(1);
        fuzz::TCaseCounts counted;
        counted.Count(label);
        ledger.Count(counted);
        std::optional<TCaseFailure> failure = call.Failure(reference(placed.SubStr, placed.S, c.Offset));
        if (!failure) return true;
        ledger.lowest.Offer({order[i], c, std::move(*failure), label, std::nullopt});
        judged = true;
        return false;
      });
  if (judged) return true;
  if (answered == order.size() || !report.loaded || end.kind == TChildEnd::TKind::Finished ||
      end.kind == TChildEnd::TKind::BrokeProtocol)
    return false;
  // The child ended on the case after the last it answered.
  const fuzz::TCaseLabel label = generator.Generate(order[answered], c);
  TCaseFailure failure = EndedFailure(DescribeEnd(end) + " on this case");
  failure.expected = ReferenceAnswer(reference, c);
  ledger.lowest.Offer({order[answered], c, std::move(failure), label, end});
  return true;
}

}  // namespace

TExternalFuzz FuzzInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                          const fuzz::TFuzzOptions& options, std::chrono::milliseconds timeout) {
  fuzz::TSweepLimits planLimits;
  planLimits.cases = options.limits.cases;
  TFuzzLedger ledger(options, planLimits);
  const auto start = std::chrono::steady_clock::now();
  const bool timed = options.limits.deadline != std::chrono::steady_clock::time_point::max();
  // The run's own time comes on top of the time-out.
  const auto childTime = [&] {
    const auto left = timed ? options.limits.deadline - std::chrono::steady_clock::now()
                            : std::chrono::steady_clock::duration::zero();
    return timeout + std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::max(left, std::chrono::steady_clock::duration::zero()));
  };

  TLoadReport report;
  TChildEnd end = StreamInChild(candidate, reference, options, childTime(), ledger, report);
  TExternalFuzz result;
  result.alignmentDigit = report.alignmentDigit;
  if (Declined(report, end)) {
    result.skipReason = report.skipReason;
    return result;
  }
  // A child that crashed or hung is followed by one that finds the case it
  // ended on, and the run goes on below that case: the failure reported is
  // the lowest-numbered one, whatever the workers' pace.
  std::optional<std::string> unnamed;  // how a child ended when no failing case could be named
  for (TLoadReport again; !unnamed;) {
    const TLoadReport& latest = again.loaded || again.error ? again : report;
    if (end.kind == TChildEnd::TKind::Finished) {
      if (ledger.sweep.FirstFailure() == fuzz::NO_FAILURE && ledger.NeedsMore(true))
        unnamed = "the candidate's process ended before answering every case";
      break;
    }
    if (!latest.loaded || end.kind == TChildEnd::TKind::BrokeProtocol ||
        !LocateInChild(candidate, reference, options, timeout, ledger)) {
      unnamed = EndedBadly(candidate.source, latest, end,
                           "after " + std::to_string(ledger.sweep.CheckedSoFar()) + " cases");
      break;
    }
    if (!ledger.NeedsMore(true)) break;
    again = TLoadReport{};
    end = StreamInChild(candidate, reference, options, childTime(), ledger, again);
  }

  fuzz::TFuzzOutcome& outcome = result.outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.cases = ledger.sweep.CheckedSoFar();
  outcome.counts = ledger.Counts();
  const std::optional<TLowestFailure::TFound> lowest = ledger.lowest.Found();
  if (!lowest) {
    if (unnamed) {
      fuzz::TFuzzFailure found;
      found.failure = EndedFailure(*unnamed);
      outcome.failure = std::move(found);
    }
    return result;
  }
  fuzz::TFuzzFailure found;
  found.caseNumber = lowest->number;
  found.label = lowest->label;
  found.generatedPatternLength = lowest->fuzzCase.pattern.size();
  found.generatedTextLength = lowest->fuzzCase.text.size();
  found.fuzzCase = lowest->fuzzCase;
  found.failure = lowest->failure;
  if (!lowest->end) {
    // The case once more in a fresh child, with the Offset's register
    // clean too, for the failure's whole story before it is shrunk.
    const TCaseFailure first =
        Confirm(candidate, reference, lowest->fuzzCase, timeout).value_or(lowest->failure);
    found.failure = first;
    const std::optional<TFuzzCase> shrunk =
        ShrinkAnswerInChild(candidate, reference, lowest->fuzzCase, first, timeout, found.shrinkAttempts);
    std::optional<TCaseFailure> confirmed;
    if (shrunk) confirmed = Confirm(candidate, reference, *shrunk, timeout);
    if (confirmed && confirmed->kind == first.kind) {
      found.fuzzCase = *shrunk;
      found.failure = std::move(*confirmed);
    } else {
      found.shrinkAttempts = 0;
    }
  } else {
    const std::optional<TFuzzCase> shrunk =
        ShrinkEndInChild(candidate, lowest->fuzzCase, *lowest->end, timeout, found.shrinkAttempts);
    if (shrunk && *shrunk != lowest->fuzzCase && ConfirmEnd(candidate, *shrunk, *lowest->end, timeout)) {
      found.fuzzCase = *shrunk;
      found.failure.expected = ReferenceAnswer(reference, *shrunk);
    } else {
      found.shrinkAttempts = 0;
    }
  }
  outcome.failure = std::move(found);
  return result;
}

TExternalFuzz ReplayInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                            const std::vector<fuzz::TCaseToReplay>& cases, std::chrono::milliseconds timeout) {
  TLoadReport report;
  TChildEnd end;
  const auto start = std::chrono::steady_clock::now();
  TExternalFuzz result;
  fuzz::TFuzzOutcome& outcome = result.outcome;
  const std::size_t answered = CallEachInChild(
      candidate, cases.size(), [&](std::size_t i, TFuzzCase& into) { into = cases[i].fuzzCase; }, timeout, report, end,
      [&](std::size_t i, const TJudgedCall& call) {
        ++outcome.cases;
        const TFuzzCase& saved = cases[i].fuzzCase;
        std::optional<TCaseFailure> failure = call.Failure(ReferenceAnswer(reference, saved));
        if (!failure) return true;
        fuzz::TFuzzFailure found;
        found.fuzzCase = saved;
        found.failure = std::move(*failure);
        found.caseNumber = cases[i].caseNumber;
        found.generatedPatternLength = saved.pattern.size();
        found.generatedTextLength = saved.text.size();
        outcome.failure = std::move(found);
        return false;
      });
  result.alignmentDigit = report.alignmentDigit;
  if (Declined(report, end)) {
    result.skipReason = report.skipReason;
    result.outcome = {};
    return result;
  }
  if (!outcome.failure && answered < cases.size()) {
    fuzz::TFuzzFailure found;
    found.fuzzCase = cases[answered].fuzzCase;
    found.caseNumber = cases[answered].caseNumber;
    found.failure = EndedFailure(EndedBadly(candidate.source, report, end, "on this case"));
    outcome.failure = std::move(found);
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace quarvel::external
