// A pattern of the alphabet, unrelated to the text; half the time shorter
// than 5 bytes.
#include <algorithm>

#include "fuzz/CaseDraft.h"

namespace quarvel::fuzz {

void MakeRandomPattern(TCaseDraft& draft) {
  draft.FillText();
  const std::size_t length = PatternLength(draft.random, std::max<std::size_t>(draft.textLength, 16));
  FillRandom(draft.random, draft.alphabet, draft.fuzzCase.pattern, draft.random.OneIn(2) ? length % 5 : length);
}

}  // namespace quarvel::fuzz
