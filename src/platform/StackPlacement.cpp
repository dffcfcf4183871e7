#include "platform/StackPlacement.h"

#include <alloca.h>

#include <cstdint>

namespace quarvel::platform {
namespace {

constexpr std::size_t PAGE = 4096;

// Not inlined, so that its frame lies right below the space set aside.
[[gnu::noinline]] void CallBelow(const std::function<void()>& work) { work(); }

}  // namespace

void CallAtFixedStackOffset(const std::function<void()>& work) {
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // The stack grows down: set aside the bytes from here down to the next
  // page boundary, so that the frames below start from the same offset.
  volatile char* room = static_cast<volatile char*>(alloca(here % PAGE + 16));
  room[0] = 0;  // the space is used, so it cannot be left out
  CallBelow(work);
}

[[gnu::noinline]] std::size_t StackOffsetHere() {
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) % PAGE;
}

}  // namespace quarvel::platform
