// A planted pattern with one byte changed, the first, the last or any: a
// single bit half the time, another letter of the alphabet otherwise.
#include "fuzz/CaseDraft.h"

namespace quarvel::fuzz {

void MakeNearMiss(TCaseDraft& draft) {
  PlantPattern(draft);
  TFuzzRandom& random = draft.random;
  std::string& pattern = draft.fuzzCase.pattern;
  const auto last = static_cast<uint32_t>(pattern.size() - 1);
  const uint32_t where = random.Below(4);
  const uint32_t at = where == 0 ? 0 : where == 1 ? last : random.Below(last + 1);
  char& victim = pattern[at];
  if (random.OneIn(2) || draft.alphabet.count == 1) {
    victim = static_cast<char>(victim ^ (1u << random.Below(8)));
  } else {
    const char before = victim;
    while (victim == before) victim = static_cast<char>(draft.alphabet.Pick(random));
  }
  draft.label.changed = at == 0 ? TPlantPlace::First : at == last ? TPlantPlace::Last : TPlantPlace::Anywhere;
}

}  // namespace quarvel::fuzz
