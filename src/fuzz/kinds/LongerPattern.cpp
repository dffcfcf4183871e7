// A pattern of one to four bytes more than the text.
#include "fuzz/CaseDraft.h"

namespace quarvel::fuzz {

void MakeLongerPattern(TCaseDraft& draft) {
  draft.FillText();
  const std::size_t length = draft.textLength + 1 + draft.random.Below(4);
  FillRandom(draft.random, draft.alphabet, draft.fuzzCase.pattern, length);
}

}  // namespace quarvel::fuzz
