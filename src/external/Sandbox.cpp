#include "external/Sandbox.h"

#include <fcntl.h>
#include <linux/sched.h>
#include <malloc.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "external/Descendants.h"

namespace quarvel::external {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZED = true;
#else
constexpr bool ADDRESS_SANITIZED = false;
#endif


// System calls a candidate may make as it likes: computing, memory, threads,
// time, its own signals, reading and writing descriptors it already has.
constexpr int FREE_CALLS[] = {
    SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev), SCMP_SYS(pread64), SCMP_SYS(pwrite64),
    SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(newfstatat), SCMP_SYS(statx),
    SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(mincore),
    SCMP_SYS(futex), SCMP_SYS(futex_waitv), SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list), SCMP_SYS(rseq),
    SCMP_SYS(set_tid_address), SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(restart_syscall),
    SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack), SCMP_SYS(rt_sigpending),
    SCMP_SYS(rt_sigsuspend), SCMP_SYS(rt_sigtimedwait),
    SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getppid), SCMP_SYS(getuid), SCMP_SYS(geteuid), SCMP_SYS(getgid),
    SCMP_SYS(getegid), SCMP_SYS(getpgrp), SCMP_SYS(uname), SCMP_SYS(getrusage), SCMP_SYS(times),
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(time),
    SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity),
    SCMP_SYS(sched_setaffinity), SCMP_SYS(sched_getparam), SCMP_SYS(sched_getscheduler), SCMP_SYS(getcpu),
    SCMP_SYS(getrandom), SCMP_SYS(membarrier), SCMP_SYS(arch_prctl),
};

// The names of the system calls by number, looked up before the filter:
// the handler of a refused call may not allocate.
constexpr int LARGEST_CALL = 512;
const char* callNames[LARGEST_CALL] = {};
int sandboxReportFd = -1;
bool sandboxed = false;
std::atomic<uint64_t> memoryLimit{DEFAULT_MEMORY_LIMIT};

void AppendText(char* buffer, std::size_t& size, std::size_t capacity, const char* text) {
  for (std::size_t i = 0; text[i] != '\0' && size < capacity; ++i) buffer[size++] = text[i];
}

// A refused call: its report, the child's last (an Error, as the program's
// child sends it), then the end. Nothing here allocates or takes a lock.
void OnRefusedCall(int, siginfo_t* info, void*) {
  const int call = info->si_syscall;
  char number[16];
  const char* name = call >= 0 && call < LARGEST_CALL ? callNames[call] : nullptr;
  if (name == nullptr) {
    int n = call < 0 ? 0 : call, digits = 0;
    char reversed[16];
    do reversed[digits++] = static_cast<char>('0' + n % 10); while ((n /= 10) > 0 && digits < 15);
    for (int i = 0; i < digits; ++i) number[i] = reversed[digits - 1 - i];
    number[digits] = '\0';
    name = number;
  }
  char text[160];
  std::size_t size = 0;
  AppendText(text, size, sizeof text, "made the system call ");
  AppendText(text, size, sizeof text, name);
  AppendText(text, size, sizeof text, ", which a candidate may not make");
  // The frame: payload length, type (Error), then the payload: the text's
  // length and the text.
  char frame[4 + 1 + 4 + sizeof text];
  const uint32_t payload = static_cast<uint32_t>(4 + size), textSize = static_cast<uint32_t>(size);
  std::memcpy(frame, &payload, 4);
  frame[4] = 5;
  std::memcpy(frame + 5, &textSize, 4);
  std::memcpy(frame + 9, text, size);
  const std::size_t total = 9 + size;
  for (std::size_t done = 0; done < total;) {
    const ssize_t n = ::write(sandboxReportFd, frame + done, total - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::_exit(0);
}

struct TFilterDeleter {
  void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};

void Allow(scmp_filter_ctx filter, int call, std::initializer_list<scmp_arg_cmp> conditions = {}) {
  if (seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, static_cast<unsigned>(conditions.size()),
                             conditions.size() ? conditions.begin() : nullptr) != 0)
    throw std::runtime_error("the system-call filter cannot take the call " + std::to_string(call));
}

}  // namespace

void SetMemoryLimit(uint64_t bytes) { memoryLimit = bytes; }

uint64_t MemoryLimit() { return memoryLimit; }

bool MemoryLimited() { return !ADDRESS_SANITIZED; }

void LimitResources(bool ownUsers) {
  const auto limit = [](int resource, uint64_t value) {
    const rlimit both{value, value};
    ::setrlimit(resource, &both);
  };
  if (MemoryLimited()) limit(RLIMIT_DATA, memoryLimit);
  limit(RLIMIT_CORE, 0);
  if (ownUsers) limit(RLIMIT_NPROC, PROCESS_LIMIT);
  // Only while the start-up code runs: the filter then closes every file it
  // opened, and the program's own in-memory files may be larger.
  rlimit size{};
  ::getrlimit(RLIMIT_FSIZE, &size);
  size.rlim_cur = std::min<rlim_t>(size.rlim_max, FILE_SIZE_LIMIT);
  ::setrlimit(RLIMIT_FSIZE, &size);
}

void EndStartUpFileLimit() {
  rlimit size{};
  ::getrlimit(RLIMIT_FSIZE, &size);
  size.rlim_cur = size.rlim_max;
  ::setrlimit(RLIMIT_FSIZE, &size);
}

void PrepareSandbox() {
  static std::once_flag named;
  std::call_once(named, [] {
    for (int call = 0; call < LARGEST_CALL; ++call) callNames[call] = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, call);
  });
}

bool Sandboxed() { return sandboxed; }

void EnterSandbox(int reportFd) {
  PrepareSandbox();
  // glibc opens files of /proc and /sys from within malloc, which the
  // filter forbids: the processors online when a ninth thread needs an
  // arena of its own (not with a set most of arenas, here glibc's own
  // default), and /proc/sys/vm/overcommit_memory the first time it gives a
  // thread's heap back (not with large blocks always mapped on their own
  // and heaps never trimmed).
  ::mallopt(M_ARENA_MAX, static_cast<int>(8 * std::max(1u, std::thread::hardware_concurrency())));
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
  // What the start-up code started ends before the first call: nothing of
  // the candidate's but its threads runs beside it.
  EndChildren();
  sandboxReportFd = reportFd;
  if (reportFd >= 0) {
    // The report pipe follows the standard streams; whatever lies beyond
    // it now was opened by the start-up code (or is a library's copy, loaded
    // by now) and goes, so no call can write to a file.
    ::close_range(static_cast<unsigned>(reportFd) + 1, ~0u, 0);
    EndStartUpFileLimit();
    struct sigaction action {};
    action.sa_sigaction = OnRefusedCall;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGSYS, &action, nullptr) != 0) throw std::runtime_error("the filter's signal cannot be caught");
  }

  const std::unique_ptr<void, TFilterDeleter> filter(seccomp_init(reportFd >= 0 ? SCMP_ACT_TRAP : SCMP_ACT_KILL_PROCESS));
  if (!filter) throw std::runtime_error("the system-call filter cannot be made");
  scmp_filter_ctx ctx = filter.get();
  for (const int call : FREE_CALLS) Allow(ctx, call);
  // Memory, but no page that is or becomes executable.
  Allow(ctx, SCMP_SYS(mmap), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
  Allow(ctx, SCMP_SYS(mprotect), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
  // Opening a file to read it is refused without ending the child: the C
  // library's allocator reads its settings from files on the candidate's
  // behalf, and does without them. Any other opening ends it.
  for (const int call : {SCMP_SYS(openat), SCMP_SYS(open)})
    if (seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), call, 1,
                         SCMP_CMP(call == SCMP_SYS(openat) ? 2u : 1u, SCMP_CMP_MASKED_EQ, O_ACCMODE | O_CREAT | O_TRUNC, O_RDONLY)) != 0)
      throw std::runtime_error("the system-call filter cannot take the opening of files");
  // Threads, which share this process, and no other process. The newer
  // call's flags lie in memory the filter cannot read: it says the call is
  // missing, and the C library starts its threads with the older one.
  Allow(ctx, SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
  if (seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0)
    throw std::runtime_error("the system-call filter cannot take clone3");
  // Signals to this process only, and no other handler for the filter's own.
  const auto self = static_cast<scmp_datum_t>(::getpid());
  Allow(ctx, SCMP_SYS(kill), {SCMP_A0(SCMP_CMP_EQ, self)});
  Allow(ctx, SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, self)});
  Allow(ctx, SCMP_SYS(rt_sigaction), {SCMP_A0(SCMP_CMP_NE, SIGSYS)});
  Allow(ctx, SCMP_SYS(rt_tgsigqueueinfo), {SCMP_A0(SCMP_CMP_EQ, self)});
  // Limits may be read, not raised.
  Allow(ctx, SCMP_SYS(prlimit64), {SCMP_A2(SCMP_CMP_EQ, 0)});
  Allow(ctx, SCMP_SYS(getrlimit));
  // Descriptor flags (the C library's streams ask), nothing that makes one.
  Allow(ctx, SCMP_SYS(fcntl), {SCMP_A1(SCMP_CMP_EQ, F_GETFL)});
  Allow(ctx, SCMP_SYS(fcntl), {SCMP_A1(SCMP_CMP_EQ, F_GETFD)});
  // In-memory files (the fuzz cases' pages), which go with the process, and
  // their size; not the standard streams' or the report pipe's.
  Allow(ctx, SCMP_SYS(memfd_create));
  Allow(ctx, SCMP_SYS(ftruncate), {SCMP_A0(SCMP_CMP_GT, 3)});
  // The sanitizers' runtime tests whether memory can be read by writing it
  // to a pipe of its own.
  if (ADDRESS_SANITIZED) Allow(ctx, SCMP_SYS(pipe2));
  // Threads' names and the like; not what changes the filter or the process's rights.
  Allow(ctx, SCMP_SYS(prctl), {SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME)});
  Allow(ctx, SCMP_SYS(prctl), {SCMP_A0(SCMP_CMP_EQ, PR_GET_NAME)});
  // The filter must not slow the candidate's own code: no speculative
  // store bypass mitigation forced on the process with it, where the kernel
  // would otherwise add one.
  (void)seccomp_attr_set(ctx, SCMP_FLTATR_CTL_SSB, 1);
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) throw std::runtime_error("the child cannot give up new rights");
  if (seccomp_load(ctx) != 0) throw std::runtime_error("the system-call filter cannot be installed");
  sandboxed = true;
}

}  // namespace quarvel::external

#if defined(__SANITIZE_ADDRESS__)
// The leak check at a sanitized child's exit stops the process's threads
// with calls the filter refuses; a child's memory goes with it anyway.
extern "C" int __lsan_is_turned_off() { return quarvel::external::Sandboxed() ? 1 : 0; }
#endif
