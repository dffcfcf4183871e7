#include "external/IsolatedSweep.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "external/CandidateLoader.h"
#include "external/CheckedCall.h"
#include "external/ChildProcess.h"
#include "external/LoadError.h"
#include "external/Sandbox.h"
#include "platform/ProtectedPages.h"
#include "platform/SharedFutex.h"
#include "stats/ShuffledOrder.h"
#include "sweep/SweepCells.h"

namespace quarvel::external {
namespace {

// Which of the two goes first in each round comes from the run's seed, apart
// from the contestants' own orders.
constexpr uint64_t TURN_SEED = 0x7475726e;

// The failure flag and its text are both written even when there is no failure, the text then
// being empty, so the reader takes the same fields in either case. The counts go ahead of the
// cells and samples because the payload has no end marks of its own.
void WriteContestantTimes(TPayloadWriter& writer, const sweep::TSweepContestantTimes& times) {
  writer.Bool(times.failure.has_value()).Bytes(times.failure.value_or(""));
  writer.U32(static_cast<uint32_t>(times.cells.size()));
  for (const sweep::TSweepCellTimes& cell : times.cells) {
    const sweep::TSweepCellFacts& facts = cell.facts;
    // The payload has no 64-bit integer field, so the footprint travels as a double, which holds
    // whole numbers exactly up to 2^53.
    writer.U32(static_cast<uint32_t>(facts.sizeBytes))
        .U32(static_cast<uint32_t>(facts.kind))
        .U32(static_cast<uint32_t>(facts.state))
        .Double(facts.bytesPerCall)
        .Double(static_cast<double>(facts.footprintBytes));
    writer.U32(static_cast<uint32_t>(cell.nsPerCall.size()));
    for (double ns : cell.nsPerCall) writer.Double(ns);
  }
}

// The child's report of one candidate, every number checked against what
// the sweep could have produced.
void ReadContestantTimes(TPayloadReader& reader, const sweep::TSweepOptions& options,
                         sweep::TSweepContestantTimes& times) {
  const bool failed = reader.Bool();
  std::string failure = reader.Bytes();
  if (failed) times.failure = std::move(failure);
  const uint32_t cells = reader.U32();
  if (cells > sweep::CellCount(options)) throw TProtocolError("the sweep's process reported more cells than the sweep has");
  for (uint32_t c = 0; c < cells; ++c) {
    sweep::TSweepCellTimes cell;
    cell.facts.sizeBytes = reader.U32();
    const uint32_t kind = reader.U32();
    const uint32_t state = reader.U32();
    if (kind >= std::size(sweep::PATTERN_KINDS) || state >= std::size(sweep::TEXT_STATES))
      throw TProtocolError("the sweep's process reported an unknown kind or state");
    cell.facts.kind = static_cast<sweep::TPatternKind>(kind);
    cell.facts.state = static_cast<sweep::TTextState>(state);
    cell.facts.bytesPerCall = reader.Double();
    cell.facts.footprintBytes = static_cast<std::size_t>(reader.Double());
    const uint32_t samples = reader.U32();
    if (samples > options.repetitions) throw TProtocolError("the sweep's process reported too many samples");
    for (uint32_t s = 0; s < samples; ++s) cell.nsPerCall.push_back(reader.Double());
    times.cells.push_back(std::move(cell));
  }
}

// A word of memory shared with the child through which this process hands
// it its turns: the number of turns given so far. Holding the child still
// while this process times is the hold's (TChildHold), not the word's: a
// child that gave itself a turn would still be stopped then.
class TTurns {
 public:
  TTurns() {
    void* page = ::mmap(nullptr, platform::ProtectedPages::PageSize(), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) throw std::system_error(errno, std::system_category(), "mmap");
    given_ = new (page) std::atomic<uint32_t>(0);
  }
  ~TTurns() { ::munmap(given_, platform::ProtectedPages::PageSize()); }
  TTurns(const TTurns&) = delete;
  TTurns& operator=(const TTurns&) = delete;

  // This process's side: the child's next turn begins.
  void Give() const {
    given_->fetch_add(1, std::memory_order_release);
    platform::FutexWake(*given_);
  }

  // The child's side: its view of the word read-only, then each wait for
  // the next turn.
  void MakeReadOnly() const {
    if (::mprotect(given_, platform::ProtectedPages::PageSize(), PROT_READ) != 0)
      throw std::system_error(errno, std::system_category(), "mprotect");
  }
  void Await() {
    for (uint32_t given; (given = given_->load(std::memory_order_acquire)) == taken_;) platform::FutexWait(*given_, given);
    ++taken_;
  }

 private:
  std::atomic<uint32_t>* given_ = nullptr;
  uint32_t taken_ = 0;  // the child's count
};

// One call of a sweep's cell through the checking stub for function, with
// marks drawn afresh: what it broke, if anything.
std::optional<std::string> CheckOneTimedCall(TPosExFunction function, const sweep::TSweepCall& call) {
  try {
    SampleTimedCallOf(function)(call.SubStr, call.S, 1);
  } catch (const TCallingConventionBroken& broken) {
    return broken.what();
  }
  return std::nullopt;
}

// The child's part: the candidates loaded, the filter on, then each cell
// built and calibrated and each of its rounds timed when this side's turn
// comes, every step reported. Each candidate's timed calls are looked at
// by the checking stub: what every batch left, and one call after one batch
// in SAMPLED_PASS_INTERVAL. The first cell begins at once; the figures
// are sent on the last turn.
void SweepCandidatesInChild(TReportChannel& channel, TTurns& turns,
                            const std::vector<TExternalCandidate>& candidates, const sweep::TSweepOptions& options) {
  turns.MakeReadOnly();
  std::vector<sweep::TSweepContestant> loaded;
  for (const TExternalCandidate& candidate : candidates) {
    TLoadedCandidate library;
    try {
      library = LoadCandidate(candidate.source);
    } catch (const TLoadError& error) {
      channel.Send(TMessageType::LoadFailed,
                   TPayloadWriter().U32(static_cast<uint32_t>(error.Kind())).Bytes(error.what()).Payload());
      return;
    }
    loaded.push_back({candidate.name, library.function, "candidate"});
  }
  EnterSandbox(channel.Fd());
  // What every candidate's direct calls must leave: the program's state now.
  HoldTimedCallsToTheProgramsState();
  const sweep::TSweepSampling sampling{StateLeftByTimedCalls, CheckOneTimedCall, SAMPLED_PASS_INTERVAL,
                                       RandomFirstSample()};
  sweep::TSweepSide side(loaded, options, false, sampling);
  // Step 0 of a cell: it begins; 1: it is ready; 1 + r: its round r is timed.
  const auto report = [&](std::size_t cell, unsigned step) {
    channel.Send(TMessageType::TestStarted, TPayloadWriter().U32(static_cast<uint32_t>(cell)).U32(step).Payload());
  };
  for (std::size_t cell = 0; cell < sweep::CellCount(options); ++cell) {
    if (cell > 0) turns.Await();
    report(cell, 0);
    side.BeginCell(cell);
    report(cell, 1);
    for (unsigned round = 1; round <= options.repetitions; ++round) {
      turns.Await();
      side.TimeRound();
      report(cell, 1 + round);
    }
    side.EndCell();
  }
  turns.Await();
  TPayloadWriter writer;
  for (const sweep::TSweepContestantTimes& contestant : side.Times().contestants) WriteContestantTimes(writer, contestant);
  channel.Send(TMessageType::Result, writer.Payload());
}

// This process's part, driven by the child's reports: each step of the
// child is answered by this side's own step while the child is held still,
// then by the child's next turn.
class TTurnTaking {
 public:
  TTurnTaking(sweep::TSweepSide& side, const sweep::TSweepOptions& options, const TTurns& turns,
              const TChildHold& hold, const sweep::TSweepProgress& progress)
      : side_(side), options_(options), turns_(turns), hold_(hold), progress_(progress),
        order_(options.seed ^ TURN_SEED), total_(sweep::CellCount(options)) {}

  // Every cell done on both sides: the child's figures may come.
  bool Done() const { return cell_ == total_; }
  const std::string& CurrentCell() const { return cellName_; }

  // The child has reached step `step` of `cell` (0: the cell begins, 1: it
  // is ready, 1 + r: its round r is timed); anything else breaks the protocol.
  void ChildDid(uint32_t cell, uint32_t step) {
    if (Done() || cell != cell_ || step != step_)
      throw TProtocolError("the sweep's process reported cells out of order");
    if (step == 0) {
      cellName_ = side_.CellName(cell_);
      if (progress_) progress_(cell_, total_, cellName_);
      step_ = 1;
      return;
    }
    if (step == 1)
      OwnStep([&] { side_.BeginCell(cell_); });
    else if (!ownRoundDone_)
      OwnStep([&] { side_.TimeRound(); });
    if (step_ == 1 + options_.repetitions) {
      if (!childGone_) side_.EndCell();
      ++cell_;
      step_ = 0;
      turns_.Give();
      return;
    }
    ++step_;
    // This side's round comes before or after the child's, as drawn.
    ownRoundDone_ = order_.Next(2).front() == 0;
    if (ownRoundDone_) OwnStep([&] { side_.TimeRound(); });
    turns_.Give();
  }

 private:
  // Runs step with the child stopped; none once the child has ended, whose
  // end the caller is about to read.
  template <typename F>
  void OwnStep(F step) {
    childGone_ = childGone_ || !hold_.Stop();
    if (childGone_) return;
    step();
    hold_.Resume();
  }

  sweep::TSweepSide& side_;
  const sweep::TSweepOptions& options_;
  const TTurns& turns_;
  const TChildHold& hold_;
  const sweep::TSweepProgress& progress_;
  stats::TShuffledOrder order_;
  const std::size_t total_;
  std::size_t cell_ = 0;
  unsigned step_ = 0;
  bool ownRoundDone_ = false;
  bool childGone_ = false;
  std::string cellName_;
};

}  // namespace

sweep::TSweepTimes SweepBesideCandidates(const std::vector<sweep::TSweepContestant>& contestants,
                                         const std::vector<TExternalCandidate>& candidates,
                                         const sweep::TSweepOptions& options, std::chrono::milliseconds timeout,
                                         const sweep::TSweepProgress& progress) {
  sweep::TSweepSide side(contestants, options, true);
  TTurns turns;
  TChildHold hold;
  TTurnTaking taking(side, options, turns, hold, progress);
  std::optional<std::vector<sweep::TSweepContestantTimes>> reported;
  std::optional<TLoadError> loadError;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) { SweepCandidatesInChild(channel, turns, candidates, options); }, timeout,
      [&](const TMessage& message) {
        if (reported || loadError) throw TProtocolError("the sweep's process reported after its result");
        TPayloadReader reader(message.payload);
        if (message.type == TMessageType::TestStarted) {
          const uint32_t cell = reader.U32();
          const uint32_t step = reader.U32();
          reader.End();
          taking.ChildDid(cell, step);
        } else if (message.type == TMessageType::LoadFailed) {
          const uint32_t kind = reader.U32();
          std::string text = reader.Bytes();
          reader.End();
          if (kind > static_cast<uint32_t>(TLoadErrorKind::CrashedWhileLoading))
            throw TProtocolError("the sweep's process sent an unknown load error");
          loadError.emplace(static_cast<TLoadErrorKind>(kind), text);
        } else if (message.type == TMessageType::Result && taking.Done()) {
          std::vector<sweep::TSweepContestantTimes> times;
          for (const TExternalCandidate& candidate : candidates) {
            sweep::TSweepContestantTimes& entry = times.emplace_back();
            entry.contestant = {candidate.name, nullptr, "candidate",
                                std::filesystem::path(candidate.source.path).filename().string()};
            ReadContestantTimes(reader, options, entry);
          }
          reader.End();
          reported = std::move(times);
        } else {
          throw TProtocolError("the sweep's process sent an unexpected report");
        }
      },
      {}, &hold);
  if (loadError) throw *loadError;
  if (reported && end.kind == TChildEnd::TKind::Finished) {
    sweep::TSweepTimes times = side.Times();
    for (sweep::TSweepContestantTimes& candidate : *reported) times.contestants.push_back(std::move(candidate));
    return times;
  }
  const std::string& cell = taking.CurrentCell();
  throw TSweepChildFailed("the sweep's process " + (end.kind == TChildEnd::TKind::Failed ? end.detail : DescribeEnd(end)) +
                          (cell.empty() ? std::string(" before the first cell") : " in the cell " + cell));
}

}  // namespace quarvel::external
