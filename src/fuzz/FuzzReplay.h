// Saved cases run again on a candidate in this process (a built-in entry;
// external::ReplayInChild runs them on a loaded one in a child): each as
// it was saved, in order, with every check on, up to the first that
// fails. What a failing case is reported with is the saved case itself,
// not shrunk again.
#pragma once

#include <cstdint>
#include <vector>

#include "candidates/CountedString.h"
#include "fuzz/FuzzCase.h"
#include "fuzz/FuzzRun.h"

namespace quarvel::fuzz {

struct TCaseToReplay {
  TFuzzCase fuzzCase;
  uint64_t caseNumber = 0;  // the generated case it was found as, which a failure reports
};

TFuzzOutcome ReplayCases(TPosExFunction candidate, TPosExFunction reference, const std::vector<TCaseToReplay>& cases);

}  // namespace quarvel::fuzz
