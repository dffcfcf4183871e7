#include "fuzz/FuzzRun.h"

#include <mutex>

#include "fuzz/CaseGenerator.h"
#include "fuzz/Shrinker.h"

namespace quarvel::fuzz {

TFuzzFailure ShrinkFailure(TPosExFunction candidate, TPosExFunction reference, const TFuzzCase& fuzzCase,
                           const TCaseFailure& failure, uint64_t caseNumber) {
  TCaseArena arena;
  // The kind as this process sees it: a failure judged elsewhere may not
  // know it is the Offset register's.
  const TCheckKind kind = CheckCase(candidate, reference, arena, fuzzCase).value_or(failure).kind;
  const TShrunkCase shrunk = Shrink(fuzzCase, [&](const TFuzzCase& smaller) {
    const std::optional<TCaseFailure> found = CheckCase(candidate, reference, arena, smaller);
    return found && found->kind == kind;
  });
  TFuzzFailure result;
  result.fuzzCase = shrunk.fuzzCase;
  result.failure = CheckCase(candidate, reference, arena, shrunk.fuzzCase).value_or(failure);
  result.caseNumber = caseNumber;
  result.generatedPatternLength = fuzzCase.pattern.size();
  result.generatedTextLength = fuzzCase.text.size();
  result.shrinkAttempts = shrunk.attempts;
  return result;
}

void TCaseCounts::Count(const TCaseLabel& label) {
  ++textClasses[label.textClass];
  ++kinds[label.kind];
}

void TCaseCounts::Add(const TCaseCounts& part) {
  for (std::size_t i = 0; i < textClasses.size(); ++i) textClasses[i] += part.textClasses[i];
  for (std::size_t i = 0; i < kinds.size(); ++i) kinds[i] += part.kinds[i];
}

TFuzzOutcome FuzzCandidate(TPosExFunction candidate, TPosExFunction reference, const TFuzzOptions& options) {
  TCaseSweep sweep(options.limits, options.jobs);
  const TCaseGenerator generator(options.seed);
  std::mutex lock;
  std::optional<std::pair<TFuzzCase, TCaseFailure>> first;
  TCaseLabel firstLabel;
  TCaseCounts counts;
  const auto start = std::chrono::steady_clock::now();
  RunWorkers(
      sweep.Jobs(),
      [&](unsigned worker) {
        TCaseArena arena;
        TFuzzCase fuzzCase;
        TCaseCounts workerCounts;
        uint64_t firstCase = 0, count = 0;
        for (uint64_t n = 0; sweep.Chunk(worker, n, firstCase, count); ++n) {
          uint64_t done = 0;
          for (; done < count; ++done) {
            const TCaseLabel label = generator.Generate(firstCase + done, fuzzCase);
            workerCounts.Count(label);
            std::optional<TCaseFailure> failure = CheckCase(candidate, reference, arena, fuzzCase);
            if (!failure) continue;
            const std::lock_guard<std::mutex> guard(lock);
            if (firstCase + done < sweep.FirstFailure()) {
              sweep.Failed(firstCase + done);
              first.emplace(fuzzCase, std::move(*failure));
              firstLabel = label;
            }
            ++done;
            break;
          }
          sweep.Checked(done);
          if (done < count) break;
        }
        const std::lock_guard<std::mutex> guard(lock);
        counts.Add(workerCounts);
      },
      [&] {
        if (options.progress) options.progress(sweep.CheckedSoFar());
      });
  TFuzzOutcome outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.cases = sweep.CheckedSoFar();
  outcome.counts = counts;
  if (first) {
    outcome.failure = ShrinkFailure(candidate, reference, first->first, first->second, sweep.FirstFailure());
    outcome.failure->label = firstLabel;
  }
  return outcome;
}

}  // namespace quarvel::fuzz
