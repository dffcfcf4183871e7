/*
 * Asks isatty about the standard streams, then compares the device numbers behind them.
 */
#include "platform/Terminal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool OutputAndErrorsShareTerminal() {
  if (isatty(STDOUT_FILENO) != 1 || !StandardErrorIsTerminal()) return false;
  struct stat out {}, err {};
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
  // For a character device st_rdev identifies the device itself, so equal values mean one
  // terminal.
  return out.st_rdev == err.st_rdev;
}

}  // namespace quarvel::platform
