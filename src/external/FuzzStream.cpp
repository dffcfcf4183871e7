#include "external/FuzzStream.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "fuzz/CallCheck.h"
#include "fuzz/CaseArena.h"
#include "fuzz/CaseGenerator.h"

namespace quarvel::external {

void TLowestFailure::Offer(TFound found) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (found_ && found_->number <= found.number) return;
  sweep_.Failed(found.number);
  found_ = std::move(found);
}

std::optional<TLowestFailure::TFound> TLowestFailure::Found() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return found_;
}

bool TFuzzLedger::NeededNext(unsigned worker, bool heedDeadline, uint64_t& first, uint64_t& count) const {
  return heedDeadline ? sweep.Chunk(worker, next[worker], first, count)
                      : planned.Planned(worker, next[worker], first, count) && first < sweep.FirstFailure();
}

bool TFuzzLedger::NeedsMore(bool heedDeadline) const {
  uint64_t first = 0, count = 0;
  for (unsigned w = 0; w < sweep.Jobs(); ++w)
    if (NeededNext(w, heedDeadline, first, count)) return true;
  return false;
}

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

// Raised by the reading once every answer the run needs is in: the child is
// ended, its later answers are not needed.
struct TAnswersEnough {};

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
  TAnswerChecking(TPosExFunction reference, uint64_t seed, TFuzzLedger& ledger)
      : reference_(reference), generator_(seed), ledger_(ledger), queues_(ledger.sweep.Jobs()) {
    for (unsigned w = 0; w < queues_.size(); ++w) threads_.emplace_back([this, w] { Check(w); });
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

  void RaiseError() const {
    if (error_) std::rethrow_exception(error_);
  }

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
        if (batch.first >= ledger_.sweep.FirstFailure()) continue;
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
          ledger_.lowest.Offer({batch.first + i, c, std::move(*failure), std::nullopt});
          ++i;
          break;
        }
        ledger_.sweep.Checked(i);
      }
    } catch (...) {
      // An arena that cannot be mapped: raised again by the run.
      const std::lock_guard<std::mutex> hold(lock_);
      if (!error_) error_ = std::current_exception();
    }
  }

  TPosExFunction reference_;
  fuzz::TCaseGenerator generator_;
  TFuzzLedger& ledger_;
  std::mutex lock_;
  std::condition_variable arrived_, roomLeft_;
  std::vector<std::deque<TBatch>> queues_;
  bool closed_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

// The child's side of a stream: every worker answers its chunks from
// starts[worker] on with the candidate, below cutoff, and sends each
// chunk's answers.
void AnswerCases(TReportChannel& channel, TPosExFunction candidate, const fuzz::TFuzzOptions& options,
                 const std::vector<uint64_t>& starts, uint64_t cutoff) {
  fuzz::TCaseSweep sweep(options.limits, options.jobs);
  sweep.Failed(cutoff);
  const fuzz::TCaseGenerator generator(options.seed);
  std::mutex sending;
  fuzz::RunWorkers(
      sweep.Jobs(),
      [&](unsigned worker) {
        fuzz::TCaseArena arena;
        TFuzzCase c;
        std::string answers;
        uint64_t first = 0, count = 0;
        for (uint64_t n = starts[worker]; sweep.Chunk(worker, n, first, count); ++n) {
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
TBatch ReadBatch(const TMessage& message, TFuzzLedger& ledger, unsigned& worker) {
  if (message.type != TMessageType::Result) throw TProtocolError("the candidate's process sent an unexpected report");
  TPayloadReader reader(message.payload);
  worker = reader.U32();
  const uint32_t n = reader.U32();
  TBatch batch;
  batch.answers = reader.Bytes();
  reader.End();
  uint64_t count = 0;
  if (worker >= ledger.next.size() || n != ledger.next[worker] ||
      !ledger.planned.Planned(worker, n, batch.first, count) || batch.answers.size() != count * ANSWER_BYTES)
    throw TProtocolError("the candidate's process sent answers the run did not ask for");
  for (std::size_t i = 4; i < batch.answers.size(); i += ANSWER_BYTES) {
    const auto kind = static_cast<uint8_t>(batch.answers[i]);
    if (kind > fuzz::LAST_CHECK_KIND || kind == static_cast<uint8_t>(TCheckKind::WrongResult))
      throw TProtocolError("the candidate's process sent a check that does not exist");
  }
  ++ledger.next[worker];
  return batch;
}

}  // namespace

TChildEnd StreamInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                        const fuzz::TFuzzOptions& options, std::chrono::milliseconds childTime, TFuzzLedger& ledger,
                        TLoadReport& report) {
  const std::vector<uint64_t> starts = ledger.next;
  const uint64_t cutoff = ledger.sweep.FirstFailure();
  TAnswerChecking checking(reference, options.seed, ledger);
  auto lastProgress = std::chrono::steady_clock::now();
  TChildEnd end;
  try {
    end = RunInChild(
        [&](TReportChannel& channel) {
          const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
          if (function != nullptr) AnswerCases(channel, function, options, starts, cutoff);
        },
        childTime, [&](const TMessage& message) {
          if (ReadLoadReport(message, report)) return;
          unsigned worker = 0;
          TBatch batch = ReadBatch(message, ledger, worker);
          checking.Add(worker, std::move(batch));
          if (ledger.sweep.FirstFailure() != fuzz::NO_FAILURE && !ledger.NeedsMore(false)) throw TAnswersEnough{};
          const auto now = std::chrono::steady_clock::now();
          if (options.progress && now - lastProgress > std::chrono::milliseconds(200)) {
            options.progress(ledger.sweep.CheckedSoFar());
            lastProgress = now;
          }
        });
  } catch (const TAnswersEnough&) {
    end.kind = TChildEnd::TKind::Finished;
  }
  checking.Close();
  checking.RaiseError();
  return end;
}

}  // namespace quarvel::external
