/*
 * Judges exhaustion either from a given peak size or by trying to map a tenth of the process's own
 * limit; both lead to OutOfMemoryText, where 0 means no note.
 */
#include "platform/MemoryLimit.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>

namespace quarvel::platform {

std::string OutOfMemoryText(uint64_t limitBytes) {
  if (limitBytes == 0) return {};
  const uint64_t mebibytes = limitBytes >> 20;
  // 2048 MiB reads "2 GiB", 1536 stays "1536 MiB".
  const std::string limit =
      mebibytes % 1024 == 0 ? std::to_string(mebibytes / 1024) + " GiB" : std::to_string(mebibytes) + " MiB";
  return " (out of memory: its limit is " + limit + ")";
}

std::string OutOfMemoryNote(uint64_t peakBytes, uint64_t limitBytes) {
  // Dividing first keeps a huge limit from overflowing.
  return peakBytes >= limitBytes / 10 * 9 ? OutOfMemoryText(limitBytes) : std::string();
}

uint64_t OwnExhaustedMemoryLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  // Reserved, never touched: the limit counts it all the same.
  const std::size_t tenth = static_cast<std::size_t>(limit.rlim_cur / 10);
  void* room = ::mmap(nullptr, tenth, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room != MAP_FAILED) {
    ::munmap(room, tenth);
    return 0;
  }
  // Only ENOMEM points to the limit; another mmap error proves nothing about it.
  return errno == ENOMEM ? limit.rlim_cur : 0;
}

std::string OwnOutOfMemoryNote() { return OutOfMemoryText(OwnExhaustedMemoryLimit()); }

}  // namespace quarvel::platform
