#include "platform/RepeatedMapping.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "platform/SystemError.h"

namespace quarvel::platform {

TRepeatedMapping::TRepeatedMapping(std::string_view bytes, uint32_t views) {
  if (views == 0 || bytes.empty()) throw std::invalid_argument("a repeated mapping needs bytes and a view");
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t viewBytes = (bytes.size() + page - 1) / page * page;
  // One reservation for every view, so that they lie one after another.
  void* range = ::mmap(nullptr, viewBytes * views, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (range == MAP_FAILED) RaiseLastOSError("mmap of the repeated views");
  first_ = static_cast<char*>(range);
  viewBytes_ = viewBytes;
  views_ = views;
  owner_ = ::getpid();
  TRepeatedMapping owner(std::move(*this));  // unmaps the range should a step below fail
  if (::mmap(owner.first_, viewBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
      MAP_FAILED)
    RaiseLastOSError("mmap of the first view");
  std::memcpy(owner.first_, bytes.data(), bytes.size());
  // A shared mapping moved with an old size of 0 is not moved but mapped
  // once more, at the new address, onto the same pages.
  for (uint32_t view = 1; view < views; ++view)
    if (::mremap(owner.first_, 0, viewBytes, MREMAP_MAYMOVE | MREMAP_FIXED, owner.first_ + viewBytes * view) ==
        MAP_FAILED)
      RaiseLastOSError("mremap of a further view");
  if (::mprotect(owner.first_, viewBytes * views, PROT_READ) != 0) RaiseLastOSError("mprotect of the repeated views");
  if (::madvise(owner.first_, viewBytes * views, MADV_DONTFORK) != 0) RaiseLastOSError("madvise of the repeated views");
  if (::madvise(owner.first_, viewBytes * views, MADV_POPULATE_READ) != 0)
    for (std::size_t offset = 0; offset < viewBytes * views; offset += page)
      static_cast<void>(*static_cast<const volatile char*>(owner.first_ + offset));
  *this = std::move(owner);
}

bool TRepeatedMapping::Mapped() const { return first_ != nullptr && owner_ == ::getpid(); }

// In a child forked since, the range is another process's: nothing of it is
// mapped here, or memory mapped since that must stay.
void TRepeatedMapping::Unmap() {
  if (Mapped()) ::munmap(first_, viewBytes_ * views_);
}

TRepeatedMapping::~TRepeatedMapping() { Unmap(); }

TRepeatedMapping::TRepeatedMapping(TRepeatedMapping&& other) noexcept
    : first_(std::exchange(other.first_, nullptr)),
      viewBytes_(std::exchange(other.viewBytes_, 0)),
      views_(std::exchange(other.views_, 0)),
      owner_(std::exchange(other.owner_, 0)) {}

TRepeatedMapping& TRepeatedMapping::operator=(TRepeatedMapping&& other) noexcept {
  if (this != &other) {
    Unmap();
    first_ = std::exchange(other.first_, nullptr);
    viewBytes_ = std::exchange(other.viewBytes_, 0);
    views_ = std::exchange(other.views_, 0);
    owner_ = std::exchange(other.owner_, 0);
  }
  return *this;
}

}  // namespace quarvel::platform
