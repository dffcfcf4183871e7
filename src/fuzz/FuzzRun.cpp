/*
 * Runs generated cases through CheckCase on several threads and shrinks the lowest-numbered
 * failure found. Each worker owns its arena and its case; the threads share the sweep's counters
 * and, under a lock, the failing case kept for later. Shrinking starts once the workers have
 * ended, on the calling thread.
 */
#include "fuzz/FuzzRun.h"

#include <mutex>

#include "fuzz/CaseGenerator.h"
#include "fuzz/Shrinker.h"

namespace quarvel::fuzz {

std::optional<TCaseFailure> CheckOneCase(TPosExFunction candidate, TPosExFunction reference,
                                         const TFuzzCase& fuzzCase) {
  TCaseArena arena;
  return CheckCase(candidate, reference, arena, fuzzCase);
}

TFuzzFailure ShrinkFailure(TPosExFunction candidate, TPosExFunction reference, const TFuzzCase& fuzzCase,
                           const TCaseFailure& failure, uint64_t caseNumber) {
  TCaseArena arena;
  const TShrunkCase shrunk = Shrink(fuzzCase, [&](const TFuzzCase& smaller) {
    const std::optional<TCaseFailure> found = CheckCase(candidate, reference, arena, smaller);
    // A smaller case that fails in another way is refused, so shrinking can't drift to a different
    // failure.
    return found && found->kind == failure.kind;
  });
  TFuzzFailure result;
  result.fuzzCase = shrunk.fuzzCase;
  // The shrunk case is checked once more to get its own failure details; if that check finds
  // nothing, the original failure stands in.
  result.failure = CheckCase(candidate, reference, arena, shrunk.fuzzCase).value_or(failure);
  result.caseNumber = caseNumber;
  result.generatedPatternLength = fuzzCase.pattern.size();
  result.generatedTextLength = fuzzCase.text.size();
  result.shrinkAttempts = shrunk.attempts;
  return result;
}

TFuzzOutcome FuzzCandidate(TPosExFunction candidate, TPosExFunction reference, const TFuzzOptions& options) {
  TCaseSweep sweep(options.limits, options.jobs);
  const TCaseGenerator generator(options.seed);
  std::mutex lock;
  std::optional<std::pair<TFuzzCase, TCaseFailure>> first;
  const auto start = std::chrono::steady_clock::now();
  RunWorkers(
      sweep.Jobs(),
      [&](unsigned worker) {
        TCaseArena arena;
        TFuzzCase fuzzCase;
        uint64_t firstCase = 0, count = 0;
        for (uint64_t n = 0; sweep.Chunk(worker, n, firstCase, count); ++n) {
          uint64_t done = 0;
          for (; done < count; ++done) {
            generator.Generate(firstCase + done, fuzzCase);
            std::optional<TCaseFailure> failure = CheckCase(candidate, reference, arena, fuzzCase);
            if (!failure) continue;
            const std::lock_guard<std::mutex> guard(lock);
            // Comparing and storing under one lock keeps first and the sweep's number on the same
            // case. If case 5000 is stored and case 100 then fails, 100 replaces it; in the other
            // order 5000 is dropped.
            if (firstCase + done < sweep.FirstFailure()) {
              sweep.Failed(firstCase + done);
              first.emplace(fuzzCase, std::move(*failure));
            }
            // The failing case counts as checked too.
            ++done;
            break;
          }
          sweep.Checked(done);
          // If the chunk's last case failed, done equals count and the loop goes on, but Chunk
          // then returns false because the next chunk starts past the known failure.
          if (done < count) break;
        }
      },
      [&] {
        if (options.progress) options.progress(sweep.CheckedSoFar());
      });
  TFuzzOutcome outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.cases = sweep.CheckedSoFar();
  if (first) outcome.failure = ShrinkFailure(candidate, reference, first->first, first->second, sweep.FirstFailure());
  return outcome;
}

}  // namespace quarvel::fuzz
