// Runs a piece of work in a child process of its own, so that whatever the
// work does to its process (a crash, an abort, a hang, an exit, memory
// overwritten, processes forked) cannot reach the caller. The child reports over a pipe
// (Messages.h); the parent reads the reports as they come, and ends the
// child's whole process group when the time is up.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "external/Messages.h"

namespace quarvel::external {

struct TChildEnd {
  enum class TKind {
    Finished,       // the work returned and the child said so
    Failed,         // the work raised an exception (detail: its message)
    Signalled,      // killed by a signal (signal)
    Exited,         // the process ended without finishing its work (exitCode)
    TimedOut,       // still running when the time was up; killed
    BrokeProtocol,  // wrote something that is not a report; killed (detail)
  };
  TKind kind = TKind::Finished;
  int signal = 0;
  int exitCode = 0;
  std::string detail;
  // The largest resident size of the child or any process below it, in
  // bytes; a bad end near the limit (Sandbox.h MemoryLimit) was most likely
  // running out.
  uint64_t peakMemory = 0;
};

// "killed by signal 11", "timed out", "exited with code 0", ...; empty for
// Finished. A bad end at the memory limit says so: "killed by signal 11
// (out of memory: its limit is 256 MiB)".
std::string DescribeEnd(const TChildEnd& end);

// Descriptors every child keeps open, such as the program's copies of the
// candidates' libraries (LibraryImage.h); a child closes every other one it
// inherited beyond its standard streams and its report pipe. Numbers from 10
// up.
void KeepInChildren(int fd);
void StopKeepingInChildren(int fd);

// Holds a running child still while the caller times work of its own on the
// same processor: every thread of every process in the child's group stopped
// (SIGSTOP, which no process can catch or ignore), then let go (SIGCONT).
// RunInChild attaches the child it runs; use it from onMessage, where the
// child is not yet reaped.
class TChildHold {
 public:
  // Returns once the child has stopped: true, or false when it has ended.
  bool Stop() const;
  void Resume() const;

  // RunInChild's: the child, and the process that runs its work (the child
  // itself, or its worker in a pid namespace of its own).
  void Attach(pid_t child) { child_ = child, worker_ = -1; }
  void AttachWorker(pid_t worker) { worker_ = worker; }

 private:
  pid_t child_ = -1;
  pid_t worker_ = -1;
};

// Runs work(channel) in a forked child: its own process group, standard
// input from /dev/null, standard output sent to standard error (so nothing
// the work prints mixes with the caller's results), killed when the caller's
// process dies, in the namespaces the system gives it (Namespaces.h; in a
// pid namespace the work runs in a worker below the namespace's init, and
// the reports are stamped with the worker's processor time). Each message reaches onMessage on the caller's thread as it
// arrives; a message onMessage rejects by throwing TProtocolError ends the
// child as BrokeProtocol. The run ends with the child's last report (its
// Finished, which carries the run's token, or Error), not when the pipe
// closes. The child is gone when this returns, and so is every process it
// started: the child adopts its descendants' orphans and ends them before
// its last report, and this process adopts and ends those of a child that
// died first.
//
// alongside (optional) runs on a thread of the caller while the child runs,
// started after the fork; an exception out of it is raised here. Its flag
// turns false once the child ended without finishing its work, so work
// that only a finished child needs may stop early. With
// TAlongsideEnd::EndsChild, alongside returning means the child's work is
// needed no longer: the child is ended then, as Finished (or BrokeProtocol
// when alongside raised TProtocolError).
//
// hold (optional) is attached to the child while this runs.
//
// Call it while the caller runs no other threads that hold locks or fork: the
// child is a copy of the caller that carries on without them, and a child
// this process did not have before the call counts as the work's.
enum class TAlongsideEnd { ChildGoesOn, EndsChild };

TChildEnd RunInChild(const std::function<void(TReportChannel&)>& work, std::chrono::milliseconds timeout,
                     const std::function<void(const TMessage&)>& onMessage,
                     const std::function<void(const std::atomic<bool>& needed)>& alongside = {},
                     TChildHold* hold = nullptr, TAlongsideEnd alongsideEnd = TAlongsideEnd::ChildGoesOn);

}  // namespace quarvel::external
