// One validation outside the window, and the parallel engine.
//
// The sequential run hands the random state on from entry to entry, and an
// entry that fails stops early and so draws fewer numbers. The engine
// therefore speculates: it starts every entry at the state the sequential
// run would reach if all entries before it passed. When an entry ends at a
// state other than that, the start states of the entries after it are
// predicted anew from its real end state, and every entry whose run (done or
// still running) started from a state that is no longer its prediction is
// run again; a stale run still going is abandoned at its next test. An
// entry's result is taken only when it started from the state that the real
// results before it lead to, so the results equal the sequential run's
// whatever the predictions were.
#include "harness/ValidationEngine.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "harness/BenchmarkData.h"
#include "harness/HarnessGlobals.h"
#include "harness/HeadlessWindow.h"
#include "harness/MainForm.h"
#include "harness/RandomGenerator.h"
#include "harness/ReportLine.h"
#include "harness/ValidationConstants.h"
#include "harness/ValidationRecorder.h"
#include "platform/PinnedThreads.h"

namespace quarvel {
namespace {

// Puts the calling thread's current candidate and random state back when a
// run ends.
class TThreadStateRestorer {
 public:
  TThreadStateRestorer() : function_(PosExFunction), random_(ValidationRandom.State()) {}
  ~TThreadStateRestorer() {
    PosExFunction = function_;
    ValidationRandom.Restore(random_);
  }
  TThreadStateRestorer(const TThreadStateRestorer&) = delete;
  TThreadStateRestorer& operator=(const TThreadStateRestorer&) = delete;

 private:
  TPosExFunction function_;
  uint32_t random_;
};

// A passing run maps the random state s to A * s + C (modulo 2^32): the
// composition of that many steps of the generator.
struct TAffineMap {
  uint32_t multiplier = 1;
  uint32_t increment = 0;
  uint32_t operator()(uint32_t state) const { return multiplier * state + increment; }
};

TAffineMap PassingRunMap() {
  static const TAffineMap map = [] {
    TRandomGenerator fromZero, fromOne;
    fromOne.Restore(1);
    for (uint32_t draw = 0; draw < VALIDATION_DRAWS_PER_PASSING_RUN; ++draw) {
      fromZero.Draw(RANDOM_BYTE_RANGE);
      fromOne.Draw(RANDOM_BYTE_RANGE);
    }
    return TAffineMap{fromOne.State() - fromZero.State(), fromZero.State()};
  }();
  return map;
}

// Thrown from a stale run's test start to abandon it.
struct TRunAbandoned {};

class TParallelValidation {
 public:
  TParallelValidation(std::span<const TCandidateUnderTest> candidates, const TValidationEngineOptions& options)
      : candidates_(candidates), options_(options), slots_(candidates.size()), predicted_(candidates.size()) {
    Repredict();
  }

  std::vector<TValidationOutcome> Run(unsigned jobs) {
    std::vector<std::thread> workers;
    for (unsigned worker = 0; worker < jobs; ++worker) workers.emplace_back([this] { Work(); });
    std::size_t reported = 0;
    {
      std::unique_lock lock(mutex_);
      while (!Finished()) {
        changed_.wait(lock);
        const std::size_t done = ConfirmedPrefix();
        if (done != reported && options_.progress) {
          reported = done;
          lock.unlock();
          options_.progress(done, candidates_.size());
          lock.lock();
        }
      }
    }
    for (std::thread& worker : workers) worker.join();
    if (error_) std::rethrow_exception(error_);
    std::vector<TValidationOutcome> outcomes;
    for (Slot& slot : slots_) outcomes.push_back(std::move(*slot.result));
    if (options_.progress && reported != candidates_.size()) options_.progress(candidates_.size(), candidates_.size());
    return outcomes;
  }

 private:
  struct Slot {
    std::optional<TValidationOutcome> result;
    uint32_t resultStart = 0;
  };
  struct ActiveRun {
    std::size_t entry;
    uint32_t start;
  };

  bool Valid(std::size_t entry) const {
    return slots_[entry].result && slots_[entry].resultStart == predicted_[entry];
  }
  bool Finished() const {
    if (error_) return activeRuns_.empty();
    for (std::size_t entry = 0; entry < slots_.size(); ++entry)
      if (!Valid(entry)) return false;
    return true;
  }
  std::size_t ConfirmedPrefix() const {
    std::size_t done = 0;
    while (done < slots_.size() && Valid(done)) ++done;
    return done;
  }
  bool Running(std::size_t entry, uint32_t start) const {
    return std::any_of(activeRuns_.begin(), activeRuns_.end(),
                       [&](const ActiveRun& run) { return run.entry == entry && run.start == start; });
  }
  bool Stale(std::size_t entry, uint32_t start) const {
    return predicted_[entry] != start || (Valid(entry) && slots_[entry].resultStart == start);
  }

  // Each entry's start state: the real end state of the entry before it
  // when that entry's result is valid, else the state a pass would leave.
  void Repredict() {
    uint32_t state = options_.startRandomState;
    for (std::size_t entry = 0; entry < slots_.size(); ++entry) {
      predicted_[entry] = state;
      state = Valid(entry) ? slots_[entry].result->endRandomState : PassingRunMap()(state);
    }
  }

  // The first entry in table order that has no valid result and no run
  // from its predicted state.
  std::optional<std::size_t> NextEntry() const {
    for (std::size_t entry = 0; entry < slots_.size(); ++entry)
      if (!Valid(entry) && !Running(entry, predicted_[entry])) return entry;
    return std::nullopt;
  }

  void Work() {
    std::unique_lock lock(mutex_);
    while (!error_) {
      const std::optional<std::size_t> entry = NextEntry();
      if (!entry) {
        if (Finished()) return;
        changed_.wait(lock);
        continue;
      }
      const uint32_t start = predicted_[*entry];
      activeRuns_.push_back({*entry, start});
      lock.unlock();
      std::optional<TValidationOutcome> outcome;
      std::exception_ptr error;
      try {
        bool abandoned = false;
        TValidationOutcome run = ValidateCandidateFrom(candidates_[*entry], start, [&](int) {
          std::lock_guard check(mutex_);
          if (Stale(*entry, start)) {
            abandoned = true;
            throw TRunAbandoned{};
          }
        });
        if (!abandoned) outcome = std::move(run);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      activeRuns_.erase(std::find_if(activeRuns_.begin(), activeRuns_.end(), [&](const ActiveRun& run) {
        return run.entry == *entry && run.start == start;
      }));
      if (error && !error_) error_ = error;
      if (outcome && !Valid(*entry)) {
        slots_[*entry].result = std::move(outcome);
        slots_[*entry].resultStart = start;
        Repredict();
      }
      changed_.notify_all();
    }
    changed_.notify_all();
  }

  std::span<const TCandidateUnderTest> candidates_;
  const TValidationEngineOptions& options_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> predicted_;
  std::vector<ActiveRun> activeRuns_;
  std::exception_ptr error_;
};

}  // namespace

TValidationOutcome ValidateCandidateFrom(const TCandidateUnderTest& candidate, uint32_t startRandomState,
                                         const std::function<void(int test)>& testStarted) {
  EnsureBenchmarkTable();
  TThreadStateRestorer restorer;
  THeadlessWindow window;
  window.SetCandidateName(candidate.name);
  TMainForm form(window);
  form.FillTestSetArray();
  TValidationRecorder recorder(candidate, testStarted);
  form.SetValidationObserver(&recorder);

  PosExFunction = candidate.function;
  ValidationRandom.Restore(startRandomState);
  form.ValidateCurrentCandidate();

  TValidationOutcome outcome;
  outcome.name = candidate.name;
  outcome.alignmentDigit = AlignmentDigit(candidate.function);
  outcome.reportLine = window.ReportLines().back();
  outcome.passed = KeyTextOf(outcome.reportLine) == PASSED_VERDICT;
  if (!outcome.passed) outcome.failure = recorder.Failure();
  outcome.endRandomState = ValidationRandom.State();
  return outcome;
}

std::vector<TValidationOutcome> ValidateCandidates(std::span<const TCandidateUnderTest> candidates,
                                                   const TValidationEngineOptions& options) {
  const unsigned jobs = static_cast<unsigned>(
      std::min<std::size_t>(options.jobs == 0 ? DefaultValidationJobs() : options.jobs, candidates.size()));
  if (jobs <= 1) {
    std::vector<TValidationOutcome> outcomes;
    uint32_t state = options.startRandomState;
    for (const TCandidateUnderTest& candidate : candidates) {
      outcomes.push_back(ValidateCandidateFrom(candidate, state));
      state = outcomes.back().endRandomState;
      if (options.progress) options.progress(outcomes.size(), candidates.size());
    }
    return outcomes;
  }
  EnsureBenchmarkTable();
  return TParallelValidation(candidates, options).Run(jobs);
}

uint32_t StateAfterPassingRun(uint32_t state) { return PassingRunMap()(state); }

unsigned DefaultValidationJobs() {
  return static_cast<unsigned>(std::max<std::size_t>(1, platform::UsableProcessors().size()));
}

}  // namespace quarvel
