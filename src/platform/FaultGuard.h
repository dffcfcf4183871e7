// Turns a processor fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE) raised inside a
// guarded call into a C++ exception on the calling thread. Entering a guard
// costs no system call: the jump buffer does not save the signal mask, and
// the handlers run with SA_NODEFER so no signal stays blocked after the jump.
// A fault outside any guard keeps its previous effect (the default action,
// or a handler installed before ours, such as a sanitizer's).
#pragma once

#include <csetjmp>
#include <stdexcept>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace quarvel::platform {

class CandidateFault : public std::runtime_error {
 public:
  // address: the address the faulting access aimed at (null when the
  // signal carries none); write: the access was a write to a page that
  // forbids it.
  explicit CandidateFault(int signal, const void* address = nullptr, bool write = false);
  int Signal() const { return signal_; }
  const void* Address() const { return address_; }
  bool Write() const { return write_; }

 private:
  int signal_;
  const void* address_;
  bool write_;
};

// "fault: signal 11 (SIGSEGV)": how reports name a fault, with the
// out-of-memory note when it came with the process's memory limit reached
// (MemoryLimit.h; exhaustedLimit, or the calling process asked now).
std::string FaultReason(int signal, uint64_t exhaustedLimit);
std::string FaultReason(int signal);

struct FaultScope {
  sigjmp_buf jump;
  FaultScope* outer;
  volatile int signal;
  const void* volatile address;
  volatile bool write;
};

// Links the scope in as the innermost guard of this thread (installing the
// handlers and this thread's alternate signal stack on first use).
void EnterFaultScope(FaultScope& scope) noexcept;
void LeaveFaultScope(FaultScope& scope) noexcept;

class FaultScopeLink {
 public:
  explicit FaultScopeLink(FaultScope& scope) noexcept : scope_(scope) { EnterFaultScope(scope_); }
  ~FaultScopeLink() { LeaveFaultScope(scope_); }
  FaultScopeLink(const FaultScopeLink&) = delete;
  FaultScopeLink& operator=(const FaultScopeLink&) = delete;

 private:
  FaultScope& scope_;
};

// ThreadSanitizer blocks signals while it runs a handler and restores the
// mask only when the handler returns; a jump out of the handler would leave
// the next fault blocked, which ends the process. Under ThreadSanitizer the
// jump buffer therefore saves and restores the signal mask (a system call
// per guard, acceptable in that build only).
#if defined(__SANITIZE_THREAD__)
inline constexpr int FAULT_SCOPE_SAVES_MASK = 1;
#else
inline constexpr int FAULT_SCOPE_SAVES_MASK = 0;
#endif

// Runs fn(); a fault inside it throws CandidateFault. fn must not rely on
// destructors of its own locals running when it faults (candidates have none).
template <class Fn>
decltype(auto) CallGuarded(Fn&& fn) {
  FaultScope scope;
  FaultScopeLink link(scope);
  if (sigsetjmp(scope.jump, FAULT_SCOPE_SAVES_MASK) != 0) throw CandidateFault(scope.signal, scope.address, scope.write);
  return std::forward<Fn>(fn)();
}

}  // namespace quarvel::platform
