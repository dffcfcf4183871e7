// The harness's global state: the current candidate, one per thread, so that
// validation workers each test their own candidate while the window's thread
// keeps the one its selection handler set.
#pragma once

#include "candidates/CountedString.h"
#include "harness/ProgramTls.h"

namespace quarvel {

// The candidate under test; set only by the selection handler, called by
// validation and benchmarks. Never null after start-up.
extern constinit thread_local TPosExFunction PosExFunction QUARVEL_PROGRAM_TLS;

// Makes a candidate the current one for a scope and gives PosExFunction its
// previous value back, whatever happens (the entry points that run a
// candidate of their own, outside the window's selection).
class TCurrentCandidate {
 public:
  explicit TCurrentCandidate(TPosExFunction function) : previous_(PosExFunction) { PosExFunction = function; }
  ~TCurrentCandidate() { PosExFunction = previous_; }
  TCurrentCandidate(const TCurrentCandidate&) = delete;
  TCurrentCandidate& operator=(const TCurrentCandidate&) = delete;

 private:
  TPosExFunction previous_;
};

}  // namespace quarvel
