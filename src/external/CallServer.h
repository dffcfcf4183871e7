// Calls of a loaded candidate in a process of their own, forked from the
// process that loaded it: whatever a call does to its process (a crash past
// the fault guard, an abort, an exit, a hang) is a result, and the caller
// goes on with the next call. The process serves call after call until one
// ends it; the next call starts a fresh one. What shrinking a case that
// crashes or hangs runs each attempt in.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "candidates/CountedString.h"
#include "external/ChildProcess.h"
#include "fuzz/CaseArena.h"
#include "fuzz/FuzzCase.h"

namespace quarvel::external {

class TCallServer {
 public:
  // The calls go to function, on cases placed in arena: its pages are
  // shared with the serving process, which sees each case where this one
  // placed it. Use it from a process that runs no other threads.
  TCallServer(TPosExFunction function, fuzz::TCaseArena& arena) : function_(function), arena_(arena) {}
  ~TCallServer() { Stop(); }
  TCallServer(const TCallServer&) = delete;
  TCallServer& operator=(const TCallServer&) = delete;

  // Calls the function on c, every check on. How it went: Finished when the
  // call returned, Signalled or Exited when its process ended instead,
  // TimedOut (and the process killed) when it still ran after limit.
  TChildEnd Call(const fuzz::TFuzzCase& c, std::chrono::milliseconds limit);

 private:
  void Start();
  void Stop();
  // Reaps the serving process, which has ended or was killed.
  int Reap();

  TPosExFunction function_;
  fuzz::TCaseArena& arena_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int requests_ = -1;  // this process's end of each pipe
  int replies_ = -1;
};

// Two ends of the same kind: the same signal, the same exit code.
bool SameEnd(const TChildEnd& a, const TChildEnd& b);

}  // namespace quarvel::external
