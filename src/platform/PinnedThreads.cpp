/*
 * Runs a probe on chosen processors at the same time, and pins the calling thread for a while.
 * RunPinnedThreads creates one shared ProbeRun, StartPinned hands each detached thread a reference
 * to it, and RunProbe lowers the running count that the caller waits on. Since the threads are
 * detached they are not joined, and that count is the sole sign that they have finished.
 * TThreadPin instead saves the thread's processor list, narrows it to one and restores it at the
 * end.
 */
#include "platform/PinnedThreads.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "platform/SystemError.h"

namespace quarvel::platform {
namespace {

// A dynamically sized cpu_set_t.
class CpuSet {
 public:
  explicit CpuSet(std::size_t processors)
      : count_(std::max<std::size_t>(processors, CPU_SETSIZE)),
        set_(CPU_ALLOC(count_)),
        bytes_(CPU_ALLOC_SIZE(count_)) {
    if (set_ == nullptr) RaiseOSError(ENOMEM, "CPU_ALLOC");
    CPU_ZERO_S(bytes_, set_);
  }
  ~CpuSet() { CPU_FREE(set_); }
  CpuSet(const CpuSet&) = delete;
  CpuSet& operator=(const CpuSet&) = delete;

  std::size_t Capacity() const { return count_; }
  std::size_t Bytes() const { return bytes_; }
  cpu_set_t* Set() const { return set_; }
  bool Contains(std::size_t processor) const { return CPU_ISSET_S(processor, bytes_, set_) != 0; }
  void Add(std::size_t processor) { CPU_SET_S(processor, bytes_, set_); }

 private:
  // Members are initialised in this order, and the other two are computed from count_, so it has
  // to stay first.
  std::size_t count_;
  cpu_set_t* set_;
  std::size_t bytes_;
};

// What the waiting thread and every probe thread share. Each thread holds
// one reference, so the state (and the probe's captures) outlive a late one.
struct ProbeRun {
  std::function<void(std::size_t)> probe;
  std::mutex mutex;
  std::condition_variable finished;
  // Threads counted in and not yet finished; guarded by mutex.
  std::size_t running = 0;
};

struct ProbeStart {
  std::shared_ptr<ProbeRun> run;
  std::size_t index;
};

void* RunProbe(void* argument) {
  std::unique_ptr<ProbeStart> start(static_cast<ProbeStart*>(argument));
  // Runs outside the mutex, so the probes can overlap. probe must not throw: an exception leaving
  // a thread function ends the program.
  start->run->probe(start->index);
  // Declared after start, so the mutex is unlocked before this thread gives up its reference to
  // the state that holds it.
  std::lock_guard lock(start->run->mutex);
  if (--start->run->running == 0) start->run->finished.notify_all();
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() {
    if (int error = pthread_attr_init(&attributes_)) RaiseOSError(error, "pthread_attr_init");
  }
  ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* Get() { return &attributes_; }

 private:
  pthread_attr_t attributes_;
};

// Restricts the calling thread to processors; false when the system refuses.
bool SetThreadProcessors(const std::vector<uint32_t>& processors) {
  if (processors.empty()) return false;
  // The size is a count, not an index: a highest processor of 1500 needs room for 1501.
  CpuSet allowed(std::size_t{*std::max_element(processors.begin(), processors.end())} + 1);
  for (uint32_t processor : processors) allowed.Add(processor);
  return pthread_setaffinity_np(pthread_self(), allowed.Bytes(), allowed.Set()) == 0;
}

// Starts one detached thread that may run only on processor.
void StartPinned(const std::shared_ptr<ProbeRun>& run, std::size_t index, uint32_t processor) {
  ThreadAttributes attributes;
  if (int error = pthread_attr_setdetachstate(attributes.Get(), PTHREAD_CREATE_DETACHED))
    RaiseOSError(error, "pthread_attr_setdetachstate");
  CpuSet only(processor + 1);
  only.Add(processor);
  if (int error = pthread_attr_setaffinity_np(attributes.Get(), only.Bytes(), only.Set()))
    RaiseOSError(error, "pthread_attr_setaffinity_np");

  auto start = std::make_unique<ProbeStart>(ProbeStart{run, index});
  {
    std::lock_guard lock(run->mutex);
    // Counted before the thread exists, because it may finish before pthread_create returns and
    // would then lower a count that was never raised.
    ++run->running;
  }
  pthread_t thread;
  // On failure no thread will lower the count, so it is taken back here, and start still owns and
  // frees its object.
  if (int error = pthread_create(&thread, attributes.Get(), RunProbe, start.get())) {
    std::lock_guard lock(run->mutex);
    --run->running;
    RaiseOSError(error, "pthread_create");
  }
  start.release();  // the thread owns it now
}

}  // namespace

uint32_t OnlineProcessorCount() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<uint32_t>(online) : 1;
}

std::vector<uint32_t> UsableProcessors() {
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  std::size_t capacity = configured > 0 ? static_cast<std::size_t>(configured) : CPU_SETSIZE;
  // The kernel's mask may be wider than the configured count: grow until it fits.
  for (;;) {
    // With 8 configured processors capacity runs 8, 16, 32 and so on, though CpuSet itself never
    // holds fewer than CPU_SETSIZE.
    CpuSet allowed(capacity);
    if (sched_getaffinity(0, allowed.Bytes(), allowed.Set()) == 0) {
      std::vector<uint32_t> processors;
      for (std::size_t processor = 0; processor < allowed.Capacity(); ++processor)
        if (allowed.Contains(processor)) processors.push_back(static_cast<uint32_t>(processor));
      return processors;
    }
    // EINVAL is how the kernel reports a mask that is too small; another error, or a capacity that
    // has already reached 1048576, ends the search.
    if (errno != EINVAL || capacity >= (std::size_t{1} << 20)) RaiseLastOSError("sched_getaffinity");
    capacity *= 2;
  }
}

void RunPinnedThreads(const std::vector<uint32_t>& processors,
                      std::function<void(std::size_t)> probe,
                      std::chrono::milliseconds limit) {
  auto run = std::make_shared<ProbeRun>();
  run->probe = std::move(probe);
  // If a later thread cannot be started, the error leaves at once and the earlier ones run on with
  // their own references.
  for (std::size_t index = 0; index < processors.size(); ++index)
    StartPinned(run, index, processors[index]);

  std::unique_lock lock(run->mutex);
  // The condition is tested before waiting too, so threads that are already done, or an empty
  // processor list, cause no wait.
  if (!run->finished.wait_for(lock, limit, [&] { return run->running == 0; }))
    RaiseOSError(ETIMEDOUT, "waiting for the probe threads");
}

TThreadPin::TThreadPin() {
  try {
    previous_ = UsableProcessors();
  } catch (const std::exception&) {
    return;
  }
  const int current = sched_getcpu();
  // Without a current processor from the saved list nothing is changed: pinned_ stays false and
  // processor_ stays 0, which is also a valid number, so Pinned() has to be asked first.
  if (current < 0 || std::find(previous_.begin(), previous_.end(), static_cast<uint32_t>(current)) == previous_.end())
    return;
  processor_ = static_cast<uint32_t>(current);
  pinned_ = SetThreadProcessors({processor_});
}

TThreadPin::~TThreadPin() {
  // The affinity call acts on the calling thread, so the object must be destroyed on the thread
  // that created it.
  if (pinned_) SetThreadProcessors(previous_);
}

}  // namespace quarvel::platform
