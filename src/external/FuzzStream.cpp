#include "external/FuzzStream.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <system_error>
#include <type_traits>

#include "external/CaseSlots.h"
#include "fuzz/CallCheck.h"
#include "fuzz/CaseArena.h"
#include "fuzz/CaseGenerator.h"
#include "platform/ProtectedPages.h"
#include "platform/SharedFutex.h"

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

void TFuzzLedger::Count(const fuzz::TCaseCounts& judged) {
  const std::lock_guard<std::mutex> hold(countsLock_);
  counts_.Add(judged);
}

fuzz::TCaseCounts TFuzzLedger::Counts() const {
  const std::lock_guard<std::mutex> hold(countsLock_);
  return counts_;
}

namespace {

using fuzz::TCheckKind;
using fuzz::TFuzzCase;

// One answer of the candidate in a batch: what its call did, as observed
// (TCallObservation), for this process to judge.
constexpr std::size_t ANSWER_BYTES = sizeof(fuzz::TCallObservation);
static_assert(std::is_trivially_copyable_v<fuzz::TCallObservation>);
// Each worker's batches go through two slots: the child answers one while
// this process judges and fills the other.
constexpr unsigned SLOTS = 2;
// A slot holds a chunk of cases of the usual sizes; a chunk with more long
// texts than that takes more than one batch.
constexpr std::size_t SLOT_BYTES = std::size_t{4} << 20;
// The answers to one slot's batch: one observation a case.
constexpr std::size_t ANSWER_SLOT_BYTES = fuzz::CASES_PER_CHUNK * ANSWER_BYTES;
// Set in a worker's count of batches posted once no more come.
constexpr uint32_t CLOSED = 1u << 31;

// Where a slot's batch begins and how much of the slot it fills.
struct TSlotLabel {
  uint64_t first;
  uint32_t count;
  uint32_t bytes;
};

// A worker's part of the memory that this process writes and the child
// reads: the batches posted so far (the word the child waits on) and the
// slots' labels.
struct alignas(64) TWorkerRing {
  std::atomic<uint32_t> posted;
  TSlotLabel labels[SLOTS];
};

// A worker's part of the memory the child writes: the batches answered so
// far (the word this process waits on), on a cache line of its own.
struct alignas(64) TWorkerAnswers {
  std::atomic<uint32_t> answered;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free);

// Memory mapped shared and anonymous before the fork, so the child has it
// at the same address; unmapped when it goes.
class TSharedMapping {
 public:
  explicit TSharedMapping(std::size_t bytes) : bytes_(bytes) {
    void* base = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::system_error(errno, std::system_category(), "mmap");
    base_ = static_cast<char*>(base);
  }
  ~TSharedMapping() { ::munmap(base_, bytes_); }
  TSharedMapping(const TSharedMapping&) = delete;
  TSharedMapping& operator=(const TSharedMapping&) = delete;

  char* Base() const { return base_; }
  void MakeReadOnly() const {
    if (::mprotect(base_, bytes_, PROT_READ) != 0) throw std::system_error(errno, std::system_category(), "mprotect");
  }

 private:
  std::size_t bytes_;
  char* base_;
};

std::size_t WholePages(std::size_t bytes) {
  const std::size_t page = platform::ProtectedPages::PageSize();
  return (bytes + page - 1) / page * page;
}

// The memory both processes see, in two mappings: the cases, which only
// this process writes (the child makes its view read-only before it loads
// the candidate, so a stray write faults rather than changing a case this
// process has yet to judge), and the answers, which only the child writes.
// Nothing the child writes is believed before it is checked.
class TSharedBatches {
 public:
  explicit TSharedBatches(unsigned jobs)
      : ringBytes_(WholePages(jobs * sizeof(TWorkerRing))),
        answerWordBytes_(WholePages(jobs * sizeof(TWorkerAnswers))),
        cases_(ringBytes_ + std::size_t{jobs} * SLOTS * SLOT_BYTES),
        answers_(answerWordBytes_ + std::size_t{jobs} * SLOTS * ANSWER_SLOT_BYTES) {
    for (unsigned w = 0; w < jobs; ++w) {
      new (&Ring(w)) TWorkerRing{};
      new (&Answers(w)) TWorkerAnswers{};
    }
  }

  TWorkerRing& Ring(unsigned worker) const { return reinterpret_cast<TWorkerRing*>(cases_.Base())[worker]; }
  char* Slot(unsigned worker, uint32_t batch) const {
    return cases_.Base() + ringBytes_ + (std::size_t{worker} * SLOTS + batch % SLOTS) * SLOT_BYTES;
  }
  TWorkerAnswers& Answers(unsigned worker) const {
    return reinterpret_cast<TWorkerAnswers*>(answers_.Base())[worker];
  }
  char* AnswerSlot(unsigned worker, uint32_t batch) const {
    return answers_.Base() + answerWordBytes_ + (std::size_t{worker} * SLOTS + batch % SLOTS) * ANSWER_SLOT_BYTES;
  }
  void MakeCasesReadOnly() const { cases_.MakeReadOnly(); }

 private:
  std::size_t ringBytes_, answerWordBytes_;
  TSharedMapping cases_, answers_;
};

// The child's side: worker answers the batches of its ring as they are
// posted, with the candidate, writing what each call did into its answer
// slot, and counts each batch answered.
void AnswerBatches(TPosExFunction candidate, const TSharedBatches& shared, unsigned worker) {
  fuzz::TCaseArena arena;
  TWorkerRing& ring = shared.Ring(worker);
  std::atomic<uint32_t>& answered = shared.Answers(worker).answered;
  for (uint32_t batch = 0;; ++batch) {
    for (uint32_t posted; ((posted = ring.posted.load(std::memory_order_acquire)) & ~CLOSED) == batch;) {
      if (posted & CLOSED) return;
      platform::FutexWait(ring.posted, posted);
    }
    const TSlotLabel label = ring.labels[batch % SLOTS];
    if (label.count > fuzz::CASES_PER_CHUNK || label.bytes > SLOT_BYTES)
      throw std::runtime_error("a batch in the memory shared with the parent is damaged");
    TSlotReader reader(shared.Slot(worker, batch), label.bytes);
    char* answers = shared.AnswerSlot(worker, batch);
    for (uint32_t i = 0; i < label.count; ++i) {
      const fuzz::TCaseView c = reader.Next();
      const fuzz::TCallObservation observed = fuzz::ObserveCall(candidate, arena.Place(c), c.Offset, &arena);
      std::memcpy(answers + i * ANSWER_BYTES, &observed, ANSWER_BYTES);
    }
    answered.store(batch + 1, std::memory_order_release);
    platform::FutexWake(answered);
  }
}

// What this process keeps of a batch it posted: where it lies in the run
// and the reference's answers.
struct TPostedBatch {
  uint64_t first = 0;
  bool endsChunk = false;
  std::vector<int32_t> expected;
  std::vector<fuzz::TCaseLabel> labels;
};

// This process's side: for each worker, a thread that generates the cases,
// asks the reference on the very bytes it writes into the shared slots,
// posts them, and judges the answers as they come back.
class TBatchStream {
 public:
  TBatchStream(TPosExFunction reference, const fuzz::TFuzzOptions& options, TFuzzLedger& ledger)
      : reference_(reference), ledger_(ledger), generator_(options.seed), shared_(ledger.sweep.Jobs()) {}

  const TSharedBatches& Shared() const { return shared_; }
  // No batch is posted or waited for after this: the child will not
  // answer them.
  void Stop() { stopped_ = true; }

  // Worker's chunks from where the run stands, until the run needs no more
  // of them or needed turns false; then no more batches come.
  void Run(unsigned worker, const std::atomic<bool>& needed) {
    TWorkerRing& ring = shared_.Ring(worker);
    try {
      TWorker state(*this, worker);
      state.Run(needed);
    } catch (...) {
      Close(ring);
      throw;
    }
    Close(ring);
  }

 private:
  static void Close(TWorkerRing& ring) {
    ring.posted.fetch_or(CLOSED, std::memory_order_release);
    platform::FutexWake(ring.posted);
  }

  // One worker's batches in flight and where it stands in its chunks.
  class TWorker {
   public:
    TWorker(TBatchStream& stream, unsigned worker)
        : stream_(stream),
          ledger_(stream.ledger_),
          worker_(worker),
          ring_(stream.shared_.Ring(worker)),
          answered_(stream.shared_.Answers(worker).answered),
          n_(ledger_.next[worker]) {
      for (TPostedBatch& batch : batches_) {
        batch.expected.reserve(fuzz::CASES_PER_CHUNK);
        batch.labels.reserve(fuzz::CASES_PER_CHUNK);
      }
    }

    void Run(const std::atomic<bool>& needed) {
      for (;;) {
        while (posted_ - judged_ < SLOTS && !stream_.stopped_ && PostNext()) {
        }
        if (posted_ == judged_ || stream_.stopped_) break;
        const TPostedBatch& batch = batches_[judged_ % SLOTS];
        // Answers past a failure found meanwhile are not needed.
        if (batch.first >= ledger_.sweep.FirstFailure()) break;
        if (!AwaitAnswers(needed)) break;
        if (batch.first < ledger_.sweep.FirstFailure())
          ledger_.sweep.Checked(Judge(batch, stream_.shared_.AnswerSlot(worker_, judged_)));
        if (batch.endsChunk) ++ledger_.next[worker_];
        ++judged_;
      }
      ledger_.Count(counts_);
    }

   private:
    // Fills the next slot with cases from where the worker stands and posts
    // it; false when the run needs no more cases of this worker.
    bool PostNext() {
      if (!inChunk_) {
        if (!ledger_.sweep.Chunk(worker_, n_, chunkFirst_, chunkCount_)) return false;
        inChunk_ = true;
        done_ = 0;
      }
      // The rest of the chunk lies past a failure found meanwhile.
      if (chunkFirst_ + done_ >= ledger_.sweep.FirstFailure()) return false;
      TPostedBatch& batch = batches_[posted_ % SLOTS];
      batch.first = chunkFirst_ + done_;
      batch.expected.clear();
      batch.labels.clear();
      TSlotWriter writer(stream_.shared_.Slot(worker_, posted_), SLOT_BYTES);
      for (fuzz::TPlacedCase placed; done_ < chunkCount_; ++done_) {
        const fuzz::TCaseLabel label = stream_.generator_.Generate(chunkFirst_ + done_, case_);
        if (!writer.Add(case_, placed)) break;
        batch.expected.push_back(stream_.reference_(placed.SubStr, placed.S, case_.Offset));
        batch.labels.push_back(label);
      }
      batch.endsChunk = done_ == chunkCount_;
      if (batch.endsChunk) {
        inChunk_ = false;
        ++n_;
      }
      ring_.labels[posted_ % SLOTS] = {batch.first, static_cast<uint32_t>(batch.expected.size()),
                                       static_cast<uint32_t>(writer.Bytes())};
      ++posted_;
      ring_.posted.store(posted_, std::memory_order_release);
      platform::FutexWake(ring_.posted);
      return true;
    }

    // Waits until the child answered the oldest batch in flight; false when
    // the child ended first or the run stopped.
    bool AwaitAnswers(const std::atomic<bool>& needed) {
      for (;;) {
        const uint32_t answered = answered_.load(std::memory_order_acquire);
        if (answered > posted_)
          throw TProtocolError("the candidate's process sent answers the run did not ask for");
        if (answered > judged_) return true;
        if (!needed || stream_.stopped_) return false;
        platform::FutexWait(answered_, answered);
      }
    }

    // The cases of a batch judged up to the first that fails, which is
    // offered as the run's failure; how many were judged. Each call is
    // judged here from what the child observed: the registers against this
    // process's marks, a fault's address against this process's placement
    // of the same case.
    std::size_t Judge(const TPostedBatch& batch, const char* answers) {
      for (std::size_t i = 0; i < batch.expected.size(); ++i) {
        counts_.Count(batch.labels[i]);
        fuzz::TCallObservation observed;
        std::memcpy(&observed, answers + i * ANSWER_BYTES, ANSWER_BYTES);
        TLowestFailure::TFound found;
        fuzz::TPlacedCase placed;
        fuzz::TCaseArena* arena = nullptr;
        if (observed.signal != 0) {
          // Where a case whose call faulted is placed again to say where it
          // reached.
          if (!judgingArena_) judgingArena_.emplace();
          arena = &*judgingArena_;
          stream_.generator_.Generate(batch.first + i, found.fuzzCase);
          placed = arena->Place(found.fuzzCase);
        }
        const fuzz::TCallOutcome outcome = fuzz::JudgeCall(observed, placed, arena);
        if (outcome.kind == TCheckKind::Passed && outcome.result == batch.expected[i]) continue;
        found.number = batch.first + i;
        found.label = stream_.generator_.Generate(found.number, found.fuzzCase);
        found.failure = *fuzz::Judge(outcome, batch.expected[i]);
        ledger_.lowest.Offer(std::move(found));
        return i + 1;
      }
      return batch.expected.size();
    }

    TBatchStream& stream_;
    TFuzzLedger& ledger_;
    const unsigned worker_;
    TWorkerRing& ring_;
    std::atomic<uint32_t>& answered_;
    TPostedBatch batches_[SLOTS];
    uint32_t posted_ = 0, judged_ = 0;
    uint64_t n_;  // the worker's chunk being posted
    bool inChunk_ = false;
    uint64_t chunkFirst_ = 0, chunkCount_ = 0, done_ = 0;
    TFuzzCase case_;
    fuzz::TCaseCounts counts_;
    std::optional<fuzz::TCaseArena> judgingArena_;
  };

  TPosExFunction reference_;
  TFuzzLedger& ledger_;
  const fuzz::TCaseGenerator generator_;
  TSharedBatches shared_;
  std::atomic<bool> stopped_{false};
};

}  // namespace

TChildEnd StreamInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                        const fuzz::TFuzzOptions& options, std::chrono::milliseconds childTime, TFuzzLedger& ledger,
                        TLoadReport& report) {
  TBatchStream stream(reference, options, ledger);
  return RunInChild(
      [&](TReportChannel& channel) {
        stream.Shared().MakeCasesReadOnly();
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        fuzz::RunWorkers(
            ledger.sweep.Jobs(), [&](unsigned worker) { AnswerBatches(function, stream.Shared(), worker); }, {});
      },
      childTime,
      [&](const TMessage& message) {
        if (!ReadLoadReport(message, report)) throw TProtocolError("the candidate's process sent an unexpected report");
        // A candidate that could not be loaded or declines to run ends its
        // child without answering.
        if (report.error || !report.skipReason.empty()) stream.Stop();
      },
      [&](const std::atomic<bool>& needed) {
        fuzz::RunWorkers(
            ledger.sweep.Jobs(), [&](unsigned worker) { stream.Run(worker, needed); },
            [&] {
              if (options.progress) options.progress(ledger.sweep.CheckedSoFar());
            });
      },
      // Once every worker's thread is through, whatever the child still
      // does is not needed: a case past the first failure may hang it.
      nullptr, TAlongsideEnd::EndsChild);
}

}  // namespace quarvel::external
