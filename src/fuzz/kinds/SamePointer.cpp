// One pointer for both strings: the pattern is the text itself.
#include "fuzz/CaseDraft.h"

namespace quarvel::fuzz {

void MakeSamePointer(TCaseDraft& draft) {
  draft.FillText();
  draft.fuzzCase.pattern = draft.fuzzCase.text;
  draft.fuzzCase.samePointer = true;
}

}  // namespace quarvel::fuzz
