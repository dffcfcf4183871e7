// The same bytes at many addresses: read-only views, one after another, of
// one shared block of pages. Every view maps the same memory, so the views
// together take the memory of one, while each has addresses of its own.
// The views belong to the process that made them: a child forked from it
// has none of them (each view is a mapping of its own, and copying many
// mappings would make every fork slower), and the object it inherits owns
// nothing there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarvel::platform {

class TRepeatedMapping {
 public:
  TRepeatedMapping() = default;
  // Maps `views` views of `bytes` (padded with zero bytes to whole pages)
  // and touches every page of each, so that reading a view later costs no
  // page fault. Throws std::system_error when the memory cannot be mapped.
  TRepeatedMapping(std::string_view bytes, uint32_t views);
  ~TRepeatedMapping();
  TRepeatedMapping(TRepeatedMapping&& other) noexcept;
  TRepeatedMapping& operator=(TRepeatedMapping&& other) noexcept;

  // Whether this process made the views (not a child forked since).
  bool Mapped() const;
  const char* First() const { return first_; }  // view v starts ViewBytes() * v further
  std::size_t ViewBytes() const { return viewBytes_; }
  uint32_t Views() const { return views_; }

 private:
  void Unmap();

  char* first_ = nullptr;
  std::size_t viewBytes_ = 0;
  uint32_t views_ = 0;
  int owner_ = 0;  // the process that made the views
};

}  // namespace quarvel::platform
