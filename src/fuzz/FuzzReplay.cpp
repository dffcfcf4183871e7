#include "fuzz/FuzzReplay.h"

#include <chrono>

#include "fuzz/CaseArena.h"
#include "fuzz/CaseCheck.h"

namespace quarvel::fuzz {

TFuzzOutcome ReplayCases(TPosExFunction candidate, TPosExFunction reference, const std::vector<TCaseToReplay>& cases) {
  TFuzzOutcome outcome;
  const auto start = std::chrono::steady_clock::now();
  TCaseArena arena;
  for (const TCaseToReplay& saved : cases) {
    ++outcome.cases;
    std::optional<TCaseFailure> failure = CheckCase(candidate, reference, arena, saved.fuzzCase);
    if (!failure) continue;
    TFuzzFailure found;
    found.fuzzCase = saved.fuzzCase;
    found.failure = std::move(*failure);
    found.caseNumber = saved.caseNumber;
    found.generatedPatternLength = saved.fuzzCase.pattern.size();
    found.generatedTextLength = saved.fuzzCase.text.size();
    outcome.failure = std::move(found);
    break;
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return outcome;
}

}  // namespace quarvel::fuzz
