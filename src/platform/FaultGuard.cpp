#include "platform/FaultGuard.h"

#include <signal.h>
#include <ucontext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/MemoryLimit.h"

namespace quarvel::platform {
namespace {

constexpr int GUARDED_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr std::size_t ALT_STACK_SIZE = 64 * 1024;

struct sigaction previousActions[NSIG];
thread_local FaultScope* innermostScope = nullptr;

// Each thread that enters a guard gets an alternate signal stack, so even a
// fault on an exhausted stack reaches the handler. Freed when the thread ends.
class AltStack {
 public:
  AltStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    memory_ = std::malloc(ALT_STACK_SIZE);
    if (memory_ == nullptr) return;
    stack_t stack{};
    stack.ss_sp = memory_;
    stack.ss_size = ALT_STACK_SIZE;
    if (sigaltstack(&stack, nullptr) != 0) {
      std::free(memory_);
      memory_ = nullptr;
    }
  }
  ~AltStack() {
    if (memory_ == nullptr) return;
    stack_t disable{};
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
    std::free(memory_);
  }
  AltStack(const AltStack&) = delete;
  AltStack& operator=(const AltStack&) = delete;

 private:
  void* memory_ = nullptr;
};

// The page-fault error code the processor pushed: bit 1 is set for a write.
bool WasWrite(const ucontext_t& context) {
  constexpr greg_t WRITE_ACCESS = 2;
  return (context.uc_mcontext.gregs[REG_ERR] & WRITE_ACCESS) != 0;
}

void OnFault(int signal, siginfo_t* info, void* context) {
  if (FaultScope* scope = innermostScope) {
    innermostScope = scope->outer;
    scope->signal = signal;
    scope->address = info != nullptr ? info->si_addr : nullptr;
    scope->write = signal == SIGSEGV && context != nullptr && WasWrite(*static_cast<const ucontext_t*>(context));
    siglongjmp(scope->jump, 1);
  }
  // Not ours: hand the signal to whoever had it before.
  const struct sigaction& previous = previousActions[signal];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signal, info, context);
      return;
    }
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // Default action: restore it and let the faulting instruction run again,
  // or raise the signal anew when it was sent rather than caused.
  sigaction(signal, &previous, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

void InstallHandlers() {
  struct sigaction action{};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (int signal : GUARDED_SIGNALS) sigaction(signal, &action, &previousActions[signal]);
}

struct TSignalName {
  int signal;
  const char* name;
};

constexpr TSignalName SIGNAL_NAMES[] = {
    {SIGSEGV, "SIGSEGV"},
    {SIGBUS, "SIGBUS"},
    {SIGILL, "SIGILL"},
    {SIGFPE, "SIGFPE"},
};

}  // namespace

std::string FaultReason(int signal, uint64_t exhaustedLimit) {
  std::string reason = "fault: signal " + std::to_string(signal);
  for (const TSignalName& row : SIGNAL_NAMES)
    if (row.signal == signal) reason += std::string(" (") + row.name + ")";
  return reason + OutOfMemoryText(exhaustedLimit);
}

std::string FaultReason(int signal) { return FaultReason(signal, OwnExhaustedMemoryLimit()); }

CandidateFault::CandidateFault(int signal, const void* address, bool write)
    : std::runtime_error(std::string("Access violation: ") + strsignal(signal) + OwnOutOfMemoryNote()),
      signal_(signal),
      address_(address),
      write_(write) {}

void EnterFaultScope(FaultScope& scope) noexcept {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  thread_local AltStack altStack;
  scope.signal = 0;
  scope.address = nullptr;
  scope.write = false;
  scope.outer = innermostScope;
  innermostScope = &scope;
}

void LeaveFaultScope(FaultScope& scope) noexcept {
  if (innermostScope == &scope) innermostScope = scope.outer;
}

}  // namespace quarvel::platform
