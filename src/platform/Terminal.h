// Whether a standard stream is a terminal, for progress shown only to a
// person watching, and whether two streams reach the same one.
#pragma once

namespace quarvel::platform {

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

// True when standard output and standard error are the same terminal, so
// that a line written to both would be seen twice.
bool OutputAndErrorsShareTerminal();

}  // namespace quarvel::platform
