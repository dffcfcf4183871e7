// A built program run as a script or a user runs it: arguments in, no
// standard input (or a file's), standard output and standard error captured, an exit
// code. The one way the end-to-end tests start a program.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quarvel::testing {

struct TProgramRun {
  int exitCode = -1;  // -1 when the program did not exit (a signal ended it)
  std::string out;
  std::string err;
};

struct TProgramStart {
  bool errorsToTerminal = false;  // standard error is a pseudo-terminal (progress shows on one)
  // Standard output is that same pseudo-terminal, as in a person's shell:
  // both streams arrive in err, in the order written.
  bool outputToErrorsTerminal = false;
  std::string outputFile{};  // non-empty: standard output is this file, created or emptied
  bool withoutDisplay = false;    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unset
  std::string display{};  // non-empty: the X display to show windows on, the others unset
  std::string input = "/dev/null";  // the file standard input reads
};

// Runs program in the current folder to its end.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const TProgramStart& start = {});

// Starts program in the current folder with its output discarded and
// returns at once; the caller waits for the child (waitpid) or ends it.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const TProgramStart& start = {});

// The notes of a text report's failures: its lines indented by four
// spaces (pattern, text, offset, placement, how the case was found).
std::string FailureNoteLines(const std::string& out);

}  // namespace quarvel::testing
