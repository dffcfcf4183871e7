// The parts of a report line: TAB-separated columns, the candidate name
// first, the key (a pass/fail word or the total score) last.
#pragma once

#include <string_view>

namespace quarvel {

// The 1-based position of the first Chr in Str; 0 when Str holds none.
int CharPos(char Chr, std::string_view Str);

// The text before the first TAB (empty for a line without TAB).
std::string_view FunctionNameOf(std::string_view Line);

// The text after the last TAB (the whole line for a line without TAB).
std::string_view KeyTextOf(std::string_view Line);

}  // namespace quarvel
