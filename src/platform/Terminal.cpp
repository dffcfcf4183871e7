#include "platform/Terminal.h"

#include <unistd.h>

namespace quarvel::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace quarvel::platform
