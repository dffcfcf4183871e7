/*
 * Maps one private anonymous block, zero-filled and writable at first, and changes the access of
 * page ranges in it through mprotect. PageSize scales page counts and indexes to bytes throughout,
 * so mapping, protecting and unmapping agree on the extent. The constructor either leaves a mapped
 * block or throws, and after a throw the destructor does not run.
 */
#include "platform/ProtectedPages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace quarvel::platform {
namespace {

int ProtectionOf(PageAccess access) {
  switch (access) {
    case PageAccess::None: return PROT_NONE;
    case PageAccess::Read: return PROT_READ;
    case PageAccess::ReadWrite: return PROT_READ | PROT_WRITE;
  }
  return PROT_NONE;
}

}  // namespace

std::size_t ProtectedPages::PageSize() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

ProtectedPages::ProtectedPages(std::size_t pageCount) : pageCount_(pageCount) {
  void* block = mmap(nullptr, pageCount * PageSize(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, which is not a null pointer.
  if (block == MAP_FAILED) throw std::system_error(errno, std::system_category(), "mmap");
  base_ = static_cast<char*>(block);
}

ProtectedPages::~ProtectedPages() {
  mprotect(base_, pageCount_ * PageSize(), PROT_READ | PROT_WRITE);
  munmap(base_, pageCount_ * PageSize());
}

void ProtectedPages::Protect(std::size_t firstPage, std::size_t count, PageAccess access) {
  if (firstPage + count > pageCount_) throw std::out_of_range("Pages outside the block");
  if (mprotect(Page(firstPage), count * PageSize(), ProtectionOf(access)) != 0)
    throw std::system_error(errno, std::system_category(), "mprotect");
}

}  // namespace quarvel::platform
