// The empty pattern.
#include "fuzz/CaseDraft.h"

namespace quarvel::fuzz {

void MakeEmptyPattern(TCaseDraft& draft) {
  draft.FillText();
  draft.fuzzCase.pattern.clear();
}

}  // namespace quarvel::fuzz
