// The pattern copied from the text: a match at the first, the last or any
// start.
#include "fuzz/CaseDraft.h"

namespace quarvel::fuzz {

void MakePlanted(TCaseDraft& draft) { PlantPattern(draft); }

}  // namespace quarvel::fuzz
