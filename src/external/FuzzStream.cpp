#include "external/FuzzStream.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <ctime>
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

namespace {

using fuzz::TCaseFailure;
using fuzz::TCheckKind;
using fuzz::TFuzzCase;

// One answer of the candidate in a batch: what its call did, as observed
// (TCallObservation), for this process to judge.
constexpr std::size_t ANSWER_BYTES = sizeof(fuzz::TCallObservation);
static_assert(std::is_trivially_copyable_v<fuzz::TCallObservation>);
// Each worker's batches go through two slots: the child answers one while
// this process fills the other.
constexpr unsigned SLOTS = 2;
// A slot holds a chunk of cases of the usual sizes; a chunk with more long
// texts than that takes more than one batch.
constexpr std::size_t SLOT_BYTES = std::size_t{4} << 20;
// Set in a worker's count of batches posted once no more come.
constexpr uint32_t CLOSED = 1u << 31;

// Raised by the reading once every answer the run needs is in: the child is
// ended, its later answers are not needed.
struct TAnswersEnough {};

// Where a slot's batch begins and how much of the slot it fills.
struct TSlotLabel {
  uint64_t first;
  uint32_t count;
  uint32_t bytes;
};

// A worker's part of the shared memory that this process writes and the
// child reads: the batches posted so far (the word the child waits on) and
// the slots' labels.
struct alignas(64) TWorkerRing {
  std::atomic<uint32_t> posted;
  TSlotLabel labels[SLOTS];
};
static_assert(std::atomic<uint32_t>::is_always_lock_free && sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// The memory both processes see: mapped shared and anonymous before the
// fork, so the child has it at the same address. The child makes its view
// read-only before it loads the candidate, so a stray write faults rather
// than changing a case this process has yet to judge.
class TSharedBatches {
 public:
  explicit TSharedBatches(unsigned jobs) {
    const std::size_t page = platform::ProtectedPages::PageSize();
    ringBytes_ = (jobs * sizeof(TWorkerRing) + page - 1) / page * page;
    bytes_ = ringBytes_ + std::size_t{jobs} * SLOTS * SLOT_BYTES;
    void* base = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::system_error(errno, std::system_category(), "mmap");
    base_ = static_cast<char*>(base);
    for (unsigned w = 0; w < jobs; ++w) new (&Ring(w)) TWorkerRing{};
  }
  ~TSharedBatches() { ::munmap(base_, bytes_); }
  TSharedBatches(const TSharedBatches&) = delete;
  TSharedBatches& operator=(const TSharedBatches&) = delete;

  TWorkerRing& Ring(unsigned worker) const { return reinterpret_cast<TWorkerRing*>(base_)[worker]; }
  char* Slot(unsigned worker, uint32_t batch) const {
    return base_ + ringBytes_ + (std::size_t{worker} * SLOTS + batch % SLOTS) * SLOT_BYTES;
  }
  void MakeReadOnly() const {
    if (::mprotect(base_, bytes_, PROT_READ) != 0) throw std::system_error(errno, std::system_category(), "mprotect");
  }

 private:
  std::size_t ringBytes_ = 0, bytes_ = 0;
  char* base_ = nullptr;
};

// What this process keeps of a batch it posted: where it lies in the run
// and the reference's answers.
struct TPostedBatch {
  uint64_t first = 0;
  uint64_t chunk = 0;
  bool endsChunk = false;
  std::vector<int32_t> expected;
  std::vector<fuzz::TCaseLabel> labels;
};

// A worker's batches as this process counts them.
struct TWorkerBook {
  std::mutex lock;
  std::condition_variable answered;
  uint32_t posted = 0, answers = 0;
  TPostedBatch batches[SLOTS];
};

// The child's side: worker answers the batches of its ring as they are
// posted, with the candidate, and sends each batch's answers.
void AnswerBatches(TReportChannel& channel, std::mutex& sending, TPosExFunction candidate,
                   const TSharedBatches& shared, unsigned worker) {
  fuzz::TCaseArena arena;
  std::string answers;
  TWorkerRing& ring = shared.Ring(worker);
  for (uint32_t batch = 0;; ++batch) {
    for (uint32_t posted; ((posted = ring.posted.load(std::memory_order_acquire)) & ~CLOSED) == batch;) {
      if (posted & CLOSED) return;
      platform::FutexWait(ring.posted, posted);
    }
    const TSlotLabel label = ring.labels[batch % SLOTS];
    if (label.count > fuzz::CASES_PER_CHUNK || label.bytes > SLOT_BYTES)
      throw std::runtime_error("a batch in the memory shared with the parent is damaged");
    TSlotReader reader(shared.Slot(worker, batch), label.bytes);
    answers.resize(label.count * ANSWER_BYTES);
    for (uint32_t i = 0; i < label.count; ++i) {
      const fuzz::TCaseView c = reader.Next();
      const fuzz::TCallObservation observed = fuzz::ObserveCall(candidate, arena.Place(c), c.Offset, &arena);
      std::memcpy(answers.data() + i * ANSWER_BYTES, &observed, ANSWER_BYTES);
    }
    const std::lock_guard<std::mutex> hold(sending);
    channel.Send(TMessageType::Result, TPayloadWriter().U32(worker).U32(batch).Bytes(answers).Payload());
  }
}

// This process's side: generates the cases, asks the reference on the very
// bytes it writes into the shared slots, posts them, and judges the answers
// as they come back.
class TBatchStream {
 public:
  TBatchStream(TPosExFunction reference, const fuzz::TFuzzOptions& options, TFuzzLedger& ledger)
      : reference_(reference),
        ledger_(ledger),
        generator_(options.seed),
        starts_(ledger.next),
        shared_(ledger.sweep.Jobs()),
        books_(ledger.sweep.Jobs()) {}

  const TSharedBatches& Shared() const { return shared_; }
  // No batch is posted after this: the child will not answer them.
  void Stop() { stopped_ = true; }

  // Posts worker's batches, chunk after chunk from where the run stands,
  // until the run needs no more of them or needed turns false.
  void Post(unsigned worker, const std::atomic<bool>& needed) {
    TWorkerRing& ring = shared_.Ring(worker);
    TWorkerBook& book = books_[worker];
    TFuzzCase c;
    uint64_t first = 0, count = 0;
    for (uint64_t n = starts_[worker]; ledger_.sweep.Chunk(worker, n, first, count); ++n) {
      for (uint64_t done = 0; done < count;) {
        uint32_t batch = 0;
        {
          std::unique_lock<std::mutex> hold(book.lock);
          while (book.posted - book.answers == SLOTS) {
            if (!needed || stopped_) return;
            book.answered.wait_for(hold, std::chrono::milliseconds(10));
          }
          batch = book.posted;
        }
        // The rest of the chunk lies past a failure found meanwhile.
        if (first + done >= ledger_.sweep.FirstFailure()) break;
        TPostedBatch& posted = book.batches[batch % SLOTS];
        posted.first = first + done;
        posted.chunk = n;
        posted.expected.clear();
        posted.labels.clear();
        TSlotWriter writer(shared_.Slot(worker, batch), SLOT_BYTES);
        for (fuzz::TPlacedCase placed; done < count; ++done) {
          const fuzz::TCaseLabel label = generator_.Generate(first + done, c);
          if (!writer.Add(c, placed)) break;
          posted.expected.push_back(reference_(placed.SubStr, placed.S, c.Offset));
          posted.labels.push_back(label);
        }
        posted.endsChunk = done == count;
        ring.labels[batch % SLOTS] = {posted.first, static_cast<uint32_t>(posted.expected.size()),
                                      static_cast<uint32_t>(writer.Bytes())};
        {
          const std::lock_guard<std::mutex> hold(book.lock);
          book.posted = batch + 1;
        }
        ring.posted.store(batch + 1, std::memory_order_release);
        platform::FutexWake(ring.posted);
      }
    }
    ring.posted.fetch_or(CLOSED, std::memory_order_release);
    platform::FutexWake(ring.posted);
  }

  // A batch of answers from the child: it must be the next one of a worker,
  // with one known answer per case. Judges them against the reference's.
  void Take(const TMessage& message) {
    if (message.type != TMessageType::Result)
      throw TProtocolError("the candidate's process sent an unexpected report");
    TPayloadReader reader(message.payload);
    const uint32_t worker = reader.U32();
    const uint32_t batch = reader.U32();
    const std::string answers = reader.Bytes();
    reader.End();
    if (worker >= books_.size()) throw TProtocolError("the candidate's process sent answers the run did not ask for");
    TWorkerBook& book = books_[worker];
    const TPostedBatch* posted = nullptr;
    {
      const std::lock_guard<std::mutex> hold(book.lock);
      if (batch != book.answers || batch >= book.posted)
        throw TProtocolError("the candidate's process sent answers the run did not ask for");
      posted = &book.batches[batch % SLOTS];
    }
    const std::size_t count = posted->expected.size();
    if (answers.size() != count * ANSWER_BYTES)
      throw TProtocolError("the candidate's process sent answers the run did not ask for");
    if (posted->first < ledger_.sweep.FirstFailure()) ledger_.sweep.Checked(JudgeBatch(*posted, answers));
    if (posted->endsChunk) ++ledger_.next[worker];
    {
      const std::lock_guard<std::mutex> hold(book.lock);
      ++book.answers;
    }
    book.answered.notify_one();
  }

 private:
  // The cases of a batch judged up to the first that fails, which is
  // offered as the run's failure; how many were judged. Each call is judged
  // here from what the child observed: the registers against this
  // process's marks, a fault's address against this process's placement of
  // the same case.
  std::size_t JudgeBatch(const TPostedBatch& posted, const std::string& answers) {
    for (std::size_t i = 0; i < posted.expected.size(); ++i) {
      ledger_.counts.Count(posted.labels[i]);
      fuzz::TCallObservation observed;
      std::memcpy(&observed, answers.data() + i * ANSWER_BYTES, ANSWER_BYTES);
      TLowestFailure::TFound found;
      fuzz::TPlacedCase placed;
      if (observed.signal != 0) {
        generator_.Generate(posted.first + i, found.fuzzCase);
        placed = judgingArena_.Place(found.fuzzCase);
      }
      const fuzz::TCallOutcome outcome = fuzz::JudgeCall(observed, placed, &judgingArena_);
      if (outcome.kind == TCheckKind::Passed && outcome.result == posted.expected[i]) continue;
      found.number = posted.first + i;
      found.label = generator_.Generate(found.number, found.fuzzCase);
      found.failure = *fuzz::Judge(outcome, posted.expected[i]);
      ledger_.lowest.Offer(std::move(found));
      return i + 1;
    }
    return posted.expected.size();
  }

  TPosExFunction reference_;
  TFuzzLedger& ledger_;
  const fuzz::TCaseGenerator generator_;
  const std::vector<uint64_t> starts_;
  TSharedBatches shared_;
  std::vector<TWorkerBook> books_;
  std::atomic<bool> stopped_{false};
  fuzz::TCaseArena judgingArena_;  // where a case whose call faulted is placed again to say where it reached
};

}  // namespace

TChildEnd StreamInChild(const TExternalCandidate& candidate, TPosExFunction reference,
                        const fuzz::TFuzzOptions& options, std::chrono::milliseconds childTime, TFuzzLedger& ledger,
                        TLoadReport& report) {
  TBatchStream stream(reference, options, ledger);
  auto lastProgress = std::chrono::steady_clock::now();
  try {
    return RunInChild(
        [&](TReportChannel& channel) {
          stream.Shared().MakeReadOnly();
          const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
          if (function == nullptr) return;
          std::mutex sending;
          fuzz::RunWorkers(
              ledger.sweep.Jobs(),
              [&](unsigned worker) { AnswerBatches(channel, sending, function, stream.Shared(), worker); }, {});
        },
        childTime,
        [&](const TMessage& message) {
          if (ReadLoadReport(message, report)) {
            // A candidate that could not be loaded or declines to run ends
            // its child without answering.
            if (report.error || !report.skipReason.empty()) stream.Stop();
            return;
          }
          stream.Take(message);
          if (ledger.sweep.FirstFailure() != fuzz::NO_FAILURE && !ledger.NeedsMore(false)) throw TAnswersEnough{};
          const auto now = std::chrono::steady_clock::now();
          if (options.progress && now - lastProgress > std::chrono::milliseconds(200)) {
            options.progress(ledger.sweep.CheckedSoFar());
            lastProgress = now;
          }
        },
        [&](const std::atomic<bool>& needed) {
          fuzz::RunWorkers(ledger.sweep.Jobs(), [&](unsigned worker) { stream.Post(worker, needed); }, {});
        });
  } catch (const TAnswersEnough&) {
    return TChildEnd{};
  }
}

}  // namespace quarvel::external
