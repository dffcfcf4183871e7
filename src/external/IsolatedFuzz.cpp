#include "external/IsolatedFuzz.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "external/CandidateChildReports.h"
#include "external/ChildProcess.h"
#include "fuzz/CallCheck.h"
#include "fuzz/CaseArena.h"
#include "fuzz/CaseGenerator.h"
#include "fuzz/CaseSweep.h"

namespace quarvel::external {
namespace {

using fuzz::TCaseFailure;
using fuzz::TCheckKind;
using fuzz::TFuzzCase;

// One answer of the candidate in a batch: its result and the check its call
// failed (TCheckKind, Passed when none).
constexpr std::size_t ANSWER_BYTES = 5;
// Batches a worker's queue in this process holds before the reading waits
// for the checking to catch up (and the child for the pipe).
constexpr std::size_t QUEUED_BATCHES = 32;

// Raised by the reading of a batch once a failure is known: the child is
// ended, its later answers are not needed.
struct TFailureKnown {};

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

// A batch of one worker's answers, as it arrived.
struct TBatch {
  uint64_t first = 0;
  std::string answers;
};

// What this process does with the batches: one thread per worker of the
// child generates the worker's cases again, asks the reference and compares.
// Its threads are started before the child is forked and only wait on their
// queues meanwhile.
class TAnswerChecking {
 public:
  TAnswerChecking(TPosExFunction reference, uint64_t seed, unsigned jobs, fuzz::TCaseSweep& sweep)
      : reference_(reference), generator_(seed), sweep_(sweep), queues_(jobs) {
    for (unsigned w = 0; w < jobs; ++w) threads_.emplace_back([this, w] { Check(w); });
  }
  ~TAnswerChecking() { Close(); }
  TAnswerChecking(const TAnswerChecking&) = delete;
  TAnswerChecking& operator=(const TAnswerChecking&) = delete;

  void Add(unsigned worker, TBatch batch) {
    std::unique_lock<std::mutex> hold(lock_);
    roomLeft_.wait(hold, [&] { return queues_[worker].size() < QUEUED_BATCHES || closed_; });
    queues_[worker].push_back(std::move(batch));
    arrived_.notify_all();
  }

  // Lets the threads check what is queued, and waits for them.
  void Close() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      closed_ = true;
    }
    arrived_.notify_all();
    roomLeft_.notify_all();
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }

  // The lowest-numbered failing case found, with the answer that failed.
  const std::optional<std::pair<TFuzzCase, TCaseFailure>>& First() const { return first_; }

 private:
  void Check(unsigned worker) {
    try {
      fuzz::TCaseArena arena;
      TFuzzCase c;
      for (;;) {
        TBatch batch;
        {
          std::unique_lock<std::mutex> hold(lock_);
          arrived_.wait(hold, [&] { return !queues_[worker].empty() || closed_; });
          if (queues_[worker].empty()) return;
          batch = std::move(queues_[worker].front());
          queues_[worker].pop_front();
          roomLeft_.notify_all();
        }
        if (batch.first >= sweep_.FirstFailure()) continue;
        const std::size_t count = batch.answers.size() / ANSWER_BYTES;
        std::size_t i = 0;
        for (; i < count; ++i) {
          generator_.Generate(batch.first + i, c);
          const fuzz::TPlacedCase placed = arena.Place(c);
          fuzz::TCallOutcome outcome;
          std::memcpy(&outcome.result, batch.answers.data() + i * ANSWER_BYTES, sizeof outcome.result);
          outcome.kind = static_cast<TCheckKind>(batch.answers[i * ANSWER_BYTES + 4]);
          outcome.detail = fuzz::CheckKindName(outcome.kind);
          std::optional<TCaseFailure> failure = fuzz::Judge(outcome, reference_(placed.SubStr, placed.S, c.Offset));
          if (!failure) continue;
          const std::lock_guard<std::mutex> hold(lock_);
          if (batch.first + i < sweep_.FirstFailure()) {
            sweep_.Failed(batch.first + i);
            first_.emplace(c, std::move(*failure));
          }
          ++i;
          break;
        }
        sweep_.Checked(i);
      }
    } catch (...) {
      // An arena that cannot be mapped: raised again by the run.
      const std::lock_guard<std::mutex> hold(lock_);
      if (!error_) error_ = std::current_exception();
    }
  }

 public:
  void RaiseError() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  TPosExFunction reference_;
  fuzz::TCaseGenerator generator_;
  fuzz::TCaseSweep& sweep_;
  std::mutex lock_;
  std::condition_variable arrived_, roomLeft_;
  std::vector<std::deque<TBatch>> queues_;
  bool closed_ = false;
  std::optional<std::pair<TFuzzCase, TCaseFailure>> first_;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

// The child's side of a stream: every worker checks its chunks with the
// candidate and sends each chunk's answers.
void AnswerCases(TReportChannel& channel, TPosExFunction candidate, const fuzz::TFuzzOptions& options) {
  fuzz::TCaseSweep sweep(options.limits, options.jobs);
  const fuzz::TCaseGenerator generator(options.seed);
  std::mutex sending;
  fuzz::RunWorkers(
      sweep.Jobs(),
      [&](unsigned worker) {
        fuzz::TCaseArena arena;
        TFuzzCase c;
        std::string answers;
        uint64_t first = 0, count = 0;
        for (uint64_t n = 0; sweep.Chunk(worker, n, first, count); ++n) {
          answers.resize(count * ANSWER_BYTES);
          for (uint64_t i = 0; i < count; ++i) {
            generator.Generate(first + i, c);
            const fuzz::TCallOutcome outcome = fuzz::CallChecked(candidate, arena.Place(c), c.Offset, &arena);
            std::memcpy(answers.data() + i * ANSWER_BYTES, &outcome.result, sizeof outcome.result);
            answers[i * ANSWER_BYTES + 4] = static_cast<char>(outcome.kind);
          }
          const std::lock_guard<std::mutex> hold(sending);
          channel.Send(TMessageType::Result,
                       TPayloadWriter().U32(worker).U32(static_cast<uint32_t>(n)).Bytes(answers).Payload());
        }
      },
      {});
}

// The parent's check of a batch's frame: the next chunk of a worker of the
// run, the number of answers that chunk holds, and known checks only.
TBatch ReadBatch(const TMessage& message, const fuzz::TCaseSweep& planned, std::vector<uint64_t>& nextChunk,
                 unsigned& worker) {
  if (message.type != TMessageType::Result) throw TProtocolError("the candidate's process sent an unexpected report");
  TPayloadReader reader(message.payload);
  worker = reader.U32();
  const uint32_t n = reader.U32();
  TBatch batch;
  batch.answers = reader.Bytes();
  reader.End();
  uint64_t count = 0;
  if (worker >= nextChunk.size() || n != nextChunk[worker] || !planned.Planned(worker, n, batch.first, count) ||
      batch.answers.size() != count * ANSWER_BYTES)
    throw TProtocolError("the candidate's process sent answers the run did not ask for");
  for (std::size_t i = 4; i < batch.answers.size(); i += ANSWER_BYTES) {
    const auto kind = static_cast<uint8_t>(batch.answers[i]);
    if (kind > fuzz::LAST_CHECK_KIND || kind == static_cast<uint8_t>(TCheckKind::WrongResult))
      throw TProtocolError("the candidate's process sent a check that does not exist");
  }
  ++nextChunk[worker];
  return batch;
}


// The candidate's outcome on each case in a fresh child, in order; fewer
// than asked when the child ended early (end says how).
std::vector<fuzz::TCallOutcome> CallInChild(const TExternalCandidate& candidate,
                                            const std::vector<TFuzzCase>& cases, std::chrono::milliseconds timeout,
                                            TLoadReport& report, TChildEnd& end) {
  std::vector<fuzz::TCallOutcome> outcomes;
  end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        fuzz::TCaseArena arena;
        for (const TFuzzCase& c : cases) {
          const fuzz::TCallOutcome outcome = fuzz::CallChecked(function, arena.Place(c), c.Offset, &arena);
          channel.Send(TMessageType::Result, TPayloadWriter()
                                                 .I32(outcome.result)
                                                 .U32(static_cast<uint32_t>(outcome.kind))
                                                 .Bytes(outcome.detail)
                                                 .Payload());
        }
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report)) return;
        if (message.type != TMessageType::Result || outcomes.size() == cases.size())
          throw TProtocolError("the candidate's process sent an unexpected report");
        TPayloadReader reader(message.payload);
        fuzz::TCallOutcome outcome;
        outcome.result = reader.I32();
        const uint32_t kind = reader.U32();
        outcome.detail = reader.Bytes();
        reader.End();
        if (kind > fuzz::LAST_CHECK_KIND || kind == static_cast<uint32_t>(TCheckKind::WrongResult))
          throw TProtocolError("the candidate's process sent a check that does not exist");
        outcome.kind = static_cast<TCheckKind>(kind);
        outcomes.push_back(std::move(outcome));
      });
  return outcomes;
}

int32_t ReferenceAnswer(TPosExFunction reference, const TFuzzCase& c) {
  fuzz::TCaseArena arena;
  const fuzz::TPlacedCase placed = arena.Place(c);
  return reference(placed.SubStr, placed.S, c.Offset);
}

// A failure made of how a child ended, when no case could be named.
TCaseFailure EndedFailure(std::string reason) {
  TCaseFailure failure;
  failure.kind = TCheckKind::Fault;
  failure.reason = std::move(reason);
  return failure;
}

// The failing case shrunk in a child; the original when the child could not.
std::optional<TFuzzCase> ShrinkInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                                       const TFuzzCase& failing, const TCaseFailure& failure,
                                       std::chrono::milliseconds timeout, std::size_t& attempts) {
  TLoadReport report;
  std::optional<TFuzzCase> shrunk;
  RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        const fuzz::TFuzzFailure found = fuzz::ShrinkFailure(function, reference, failing, failure, 0);
        TPayloadWriter writer;
        WriteCase(writer, found.fuzzCase);
        writer.U32(static_cast<uint32_t>(found.shrinkAttempts));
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

// The case's failure as a fresh child and the reference see it; none when
// it passes there.
std::optional<TCaseFailure> Confirm(const TExternalCandidate& candidate, TPosExFunction reference,
                                    const TFuzzCase& c, std::chrono::milliseconds timeout) {
  TLoadReport report;
  TChildEnd end;
  const std::vector<fuzz::TCallOutcome> outcomes = CallInChild(candidate, {c}, timeout, report, end);
  if (outcomes.empty()) return EndedFailure(EndedBadly(candidate.source, report, end, "on this case"));
  return fuzz::Judge(outcomes.front(), ReferenceAnswer(reference, c));
}

// The case a child that crashed or hung was on: the chunks it had not
// answered, run again in a fresh child one case at a time, each announced
// before its call. The last one announced when the child ends badly is the
// culprit; none when the candidate gets through them all this time.
std::optional<uint64_t> LocateInChild(const TExternalCandidate& candidate, const fuzz::TFuzzOptions& options,
                                      const std::vector<std::pair<uint64_t, uint64_t>>& chunks,
                                      std::chrono::milliseconds timeout, TChildEnd& end) {
  TLoadReport report;
  std::vector<uint64_t> order;
  for (const auto& [first, count] : chunks)
    for (uint64_t i = 0; i < count; ++i) order.push_back(first + i);
  std::size_t announced = 0;
  end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        const fuzz::TCaseGenerator generator(options.seed);
        fuzz::TCaseArena arena;
        TFuzzCase c;
        for (const uint64_t index : order) {
          channel.Send(TMessageType::TestStarted);
          generator.Generate(index, c);
          fuzz::CallChecked(function, arena.Place(c), c.Offset, &arena);
        }
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report)) return;
        if (message.type != TMessageType::TestStarted || !message.payload.empty() || announced == order.size())
          throw TProtocolError("the candidate's process sent an unexpected report");
        ++announced;
      });
  if (end.kind == TChildEnd::TKind::Finished || end.kind == TChildEnd::TKind::BrokeProtocol || announced == 0)
    return std::nullopt;
  return order[announced - 1];
}

}  // namespace

TExternalFuzz FuzzInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                          const fuzz::TFuzzOptions& options, std::chrono::milliseconds timeout) {
  fuzz::TCaseSweep sweep(options.limits, options.jobs);
  fuzz::TSweepLimits planLimits;
  planLimits.cases = options.limits.cases;
  const fuzz::TCaseSweep planned(planLimits, options.jobs);
  std::vector<uint64_t> nextChunk(sweep.Jobs(), 0);
  TLoadReport report;
  TChildEnd end;
  const auto start = std::chrono::steady_clock::now();
  // The run's own time comes on top of the time-out.
  const std::chrono::milliseconds childTime =
      timeout + (options.limits.deadline == std::chrono::steady_clock::time_point::max()
                     ? std::chrono::milliseconds(0)
                     : std::chrono::duration_cast<std::chrono::milliseconds>(options.limits.deadline - start));
  TAnswerChecking checking(reference, options.seed, sweep.Jobs(), sweep);
  auto lastProgress = start;
  try {
    end = RunInChild([&](TReportChannel& channel) {
      const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
      if (function != nullptr) AnswerCases(channel, function, options);
    }, childTime, [&](const TMessage& message) {
      if (ReadLoadReport(message, report)) return;
      if (sweep.FirstFailure() != fuzz::NO_FAILURE) throw TFailureKnown{};
      unsigned worker = 0;
      TBatch batch = ReadBatch(message, planned, nextChunk, worker);
      checking.Add(worker, std::move(batch));
      const auto now = std::chrono::steady_clock::now();
      if (options.progress && now - lastProgress > std::chrono::milliseconds(200)) {
        options.progress(sweep.CheckedSoFar());
        lastProgress = now;
      }
    });
  } catch (const TFailureKnown&) {
    end.kind = TChildEnd::TKind::Finished;
  }
  checking.Close();
  checking.RaiseError();

  TExternalFuzz result;
  result.alignmentDigit = report.alignmentDigit;
  fuzz::TFuzzOutcome& outcome = result.outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.cases = sweep.CheckedSoFar();
  if (Declined(report, end)) {
    result.skipReason = report.skipReason;
    return result;
  }
  if (const auto& first = checking.First()) {
    const auto& [failing, failure] = *first;
    fuzz::TFuzzFailure found;
    found.caseNumber = sweep.FirstFailure();
    found.generatedPatternLength = failing.pattern.size();
    found.generatedTextLength = failing.text.size();
    const std::optional<TFuzzCase> shrunk =
        ShrinkInChild(candidate, reference, failing, failure, timeout, found.shrinkAttempts);
    std::optional<TCaseFailure> confirmed;
    if (shrunk) confirmed = Confirm(candidate, reference, *shrunk, timeout);
    if (confirmed && confirmed->kind == failure.kind) {
      found.fuzzCase = *shrunk;
      found.failure = std::move(*confirmed);
    } else {
      found.fuzzCase = failing;
      found.failure = Confirm(candidate, reference, failing, timeout).value_or(failure);
      found.shrinkAttempts = 0;
    }
    outcome.failure = std::move(found);
    return result;
  }
  const bool allAnswered = options.limits.cases == 0 || outcome.cases == options.limits.cases;
  if (end.kind != TChildEnd::TKind::Finished || !allAnswered) {
    // The child ended before its answers were all in: a crash or a hang is
    // the candidate's failure, on the case a fresh child ends on too.
    fuzz::TFuzzFailure found;
    found.failure = EndedFailure(end.kind == TChildEnd::TKind::Finished
                                     ? "the candidate's process ended before answering every case"
                                     : EndedBadly(candidate.source, report, end,
                                                  "after " + std::to_string(outcome.cases) + " cases"));
    if (report.loaded && end.kind != TChildEnd::TKind::BrokeProtocol) {
      std::vector<std::pair<uint64_t, uint64_t>> unanswered;
      for (unsigned w = 0; w < sweep.Jobs(); ++w) {
        uint64_t first = 0, count = 0;
        if (planned.Planned(w, nextChunk[w], first, count)) unanswered.emplace_back(first, count);
      }
      TChildEnd located;
      if (const std::optional<uint64_t> culprit = LocateInChild(candidate, options, unanswered, timeout, located)) {
        fuzz::TCaseGenerator(options.seed).Generate(*culprit, found.fuzzCase);
        found.caseNumber = *culprit;
        found.generatedPatternLength = found.fuzzCase.pattern.size();
        found.generatedTextLength = found.fuzzCase.text.size();
        found.failure = EndedFailure(DescribeEnd(located) + " on this case");
        found.failure.expected = ReferenceAnswer(reference, found.fuzzCase);
      }
    }
    outcome.failure = std::move(found);
  }
  return result;
}

TExternalFuzz ReplayInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                            const std::vector<fuzz::TFuzzCase>& cases, std::chrono::milliseconds timeout) {
  TLoadReport report;
  TChildEnd end;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<fuzz::TCallOutcome> outcomes = CallInChild(candidate, cases, timeout, report, end);
  TExternalFuzz result;
  result.alignmentDigit = report.alignmentDigit;
  if (Declined(report, end)) {
    result.skipReason = report.skipReason;
    return result;
  }
  fuzz::TFuzzOutcome& outcome = result.outcome;
  for (std::size_t i = 0; i < outcomes.size() && !outcome.failure; ++i) {
    ++outcome.cases;
    if (std::optional<TCaseFailure> failure = fuzz::Judge(outcomes[i], ReferenceAnswer(reference, cases[i]))) {
      fuzz::TFuzzFailure found;
      found.fuzzCase = cases[i];
      found.failure = std::move(*failure);
      found.generatedPatternLength = cases[i].pattern.size();
      found.generatedTextLength = cases[i].text.size();
      outcome.failure = std::move(found);
    }
  }
  if (!outcome.failure && outcomes.size() < cases.size()) {
    fuzz::TFuzzFailure found;
    found.fuzzCase = cases[outcomes.size()];
    found.failure = EndedFailure(EndedBadly(candidate.source, report, end, "on this case"));
    outcome.failure = std::move(found);
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace quarvel::external
