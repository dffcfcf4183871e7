// A text made of one short prefix repeated, and a pattern of that prefix
// repeated and ended by another letter: every start looks like a match
// until late. Half the time the pattern is planted at the end.
#include "fuzz/CaseDraft.h"

namespace quarvel::fuzz {

void MakeRepeatedPrefix(TCaseDraft& draft) {
  draft.FillText();
  TFuzzRandom& random = draft.random;
  std::string& text = draft.fuzzCase.text;
  std::string& pattern = draft.fuzzCase.pattern;
  std::string prefix;
  FillRandom(random, draft.alphabet, prefix, 1 + random.Below(4));
  text = prefix;
  RepeatBlock(text, prefix.size(), draft.textLength);
  pattern.clear();
  const uint32_t repeats = 1 + random.Below(8);
  for (uint32_t i = 0; i < repeats; ++i) pattern += prefix;
  pattern += static_cast<char>(draft.alphabet.Pick(random));
  if (random.OneIn(2) && pattern.size() <= text.size())
    text.replace(text.size() - pattern.size(), pattern.size(), pattern);
}

}  // namespace quarvel::fuzz
