/*
 * Runs a program as a child process, either to its end with both output streams captured or
 * started without waiting for it. Both ways fork, and Exec sets the environment and the standard
 * streams before the program replaces the child. RunProgram then drains both streams together and
 * only afterwards waits for the exit status, since a child blocked on a full pipe would never
 * exit. FailureNoteLines picks lines out of text by their indentation.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace quarvel::testing {
namespace {

// In the child: the environment, the standard streams, then the program.
[[noreturn]] void Exec(const std::string& program, const std::vector<std::string>& arguments,
                       const TProgramStart& start, int out, int err) {
  if (start.withoutDisplay) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
  }
  // Runs after the removal above, so a given display wins when both options are set.
  if (!start.display.empty()) {
    setenv("DISPLAY", start.display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
  }
  const int none = open("/dev/null", O_RDWR);
  const int input = open(start.input.c_str(), O_RDONLY);
  if (!start.outputFile.empty()) out = open(start.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (start.outputToErrorsTerminal) out = err;
  // The copies dup2 makes lack close-on-exec, so they survive execv while the ends RunProgram made
  // are closed by it. An input that cannot be opened falls back to /dev/null.
  dup2(input < 0 ? none : input, STDIN_FILENO);
  dup2(out < 0 ? none : out, STDOUT_FILENO);
  dup2(err < 0 ? none : err, STDERR_FILENO);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from the
  // parent.
  _exit(127);
}

// Reads both ends until each is closed: a pipe gives end of file, a
// pseudo-terminal's master EIO once the program and its children let go.
void ReadBoth(int outFd, int errFd, TProgramRun& run) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char bytes[4096];
      const ssize_t got = read(fds[i].fd, bytes, sizeof bytes);
      if (got > 0) {
        into[i]->append(bytes, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so a finished stream drops out while the other is
        // still read.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const TProgramStart& start) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  if (start.errorsToTerminal) {
    if (openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0) throw std::runtime_error("cannot open a terminal");
    fcntl(err[0], F_SETFD, FD_CLOEXEC);
    fcntl(err[1], F_SETFD, FD_CLOEXEC);
  } else if (pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make a pipe");
  }
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start " + program);
  if (child == 0) Exec(program, arguments, start, out[1], err[1]);
  // As long as the parent held a write end open, ReadBoth would wait forever for the end of that
  // stream.
  close(out[1]);
  close(err[1]);
  TProgramRun run;
  ReadBoth(out[0], err[0], run);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and gives -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const TProgramStart& start) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot start " + program);
  if (child == 0) Exec(program, arguments, start, -1, -1);
  return child;
}

std::string FailureNoteLines(const std::string& out) {
  std::string kept;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("    ") && line[4] != ' ') kept += line + "\n";
  return kept;
}

}  // namespace quarvel::testing
