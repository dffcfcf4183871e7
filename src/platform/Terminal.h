// Whether a standard stream is a terminal, for progress shown only to a
// person watching.
#pragma once

namespace quarvel::platform {

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace quarvel::platform
