// A block of whole memory pages from mmap whose pages can be made
// inaccessible, read-only or writable one by one. The destructor restores
// every page to read-write and unmaps the block, whatever happened meanwhile.
#pragma once

#include <cstddef>

namespace quarvel::platform {

enum class PageAccess { None, Read, ReadWrite };

class ProtectedPages {
 public:
  // Throws std::system_error when the block cannot be mapped.
  explicit ProtectedPages(std::size_t pageCount);
  ~ProtectedPages();
  ProtectedPages(const ProtectedPages&) = delete;
  ProtectedPages& operator=(const ProtectedPages&) = delete;

  static std::size_t PageSize();
  std::size_t PageCount() const { return pageCount_; }
  char* Page(std::size_t index) const { return base_ + index * PageSize(); }
  char* Base() const { return base_; }

  // Throws std::system_error when the protection cannot be changed.
  void Protect(std::size_t firstPage, std::size_t count, PageAccess access);

 private:
  char* base_;
  std::size_t pageCount_;
};

}  // namespace quarvel::platform
