/*
 * Builds the block of text copies and finds the cache size to compare it with. The constructor
 * fixes the stride, allocates count strides and fills each slot with header and characters; Copy
 * then only computes an address in that block, which the object owns. LastLevelCacheBytes stands
 * apart and shares no state with the class.
 */
#include "sweep/TextCopies.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/FileContents.h"

namespace quarvel::sweep {
namespace {

constexpr std::size_t COPY_ALIGNMENT = 64;
constexpr std::size_t BLOCK = 16;

std::size_t RoundUp(std::size_t value, std::size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// "32768K" as /sys writes a cache size; 0 for anything else.
std::size_t CacheSizeText(const std::string& text) {
  std::size_t value = 0;
  std::size_t k = 0;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') value = value * 10 + static_cast<std::size_t>(text[k++] - '0');
  if (k == 0) return 0;
  // Whatever follows the suffix, such as a newline, is ignored: "32768K" gives 33554432.
  if (k < text.size() && text[k] == 'K') return value << 10;
  if (k < text.size() && text[k] == 'M') return value << 20;
  return value;
}

}  // namespace

std::size_t CopyStride(std::size_t length) {
  // Header, characters and terminator, rounded up to the 16-byte block that
  // holds the terminator, then to a whole line.
  return RoundUp(RoundUp(HEADER_SIZE + length + 1, BLOCK), COPY_ALIGNMENT);
}

void TTextCopies::TFree::operator()(char* block) const { std::free(block); }

TTextCopies::TTextCopies(const SharedString& text, std::size_t count)
    : count_(count), stride_(CopyStride(static_cast<std::size_t>(text.Length()))) {
  if (count == 0) throw std::invalid_argument("a set of text copies needs at least one copy");
  // aligned_alloc takes a size that is a multiple of the alignment; the stride is one, so any
  // count keeps to that and each slot starts on a 64-byte boundary.
  block_.reset(static_cast<char*>(std::aligned_alloc(COPY_ALIGNMENT, count_ * stride_)));
  if (!block_) throw std::bad_alloc();
  const int32_t length = text.Length();
  const int32_t refCount = CONSTANT_REFCOUNT;
  for (std::size_t i = 0; i < count_; ++i) {
    char* slot = block_.get() + i * stride_;
    // The zeros supply the terminator, as only the characters themselves are copied below, and
    // give the padding a defined value.
    std::memset(slot, 0, stride_);
    std::memcpy(slot, &refCount, sizeof refCount);
    std::memcpy(slot + HEADER_SIZE + LENGTH_FIELD_OFFSET, &length, sizeof length);
    std::memcpy(slot + HEADER_SIZE, text.Handle(), static_cast<std::size_t>(length));
  }
}

// Points at the first character, past the header; index must be below Count(), and the pointer is
// good only while this object lives.
CountedString TTextCopies::Copy(std::size_t index) const { return block_.get() + index * stride_ + HEADER_SIZE; }

std::size_t LastLevelCacheBytes(std::size_t fallback) {
  std::size_t largest = 0;
  for (int index = 0; index < 8; ++index) {
    const std::string path = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size";
    if (!platform::FileExists(path)) continue;
    try {
      largest = std::max(largest, CacheSizeText(platform::ReadFileContents(path)));
    } catch (const std::runtime_error&) {
      // An unreadable entry says nothing; the others still count.
    }
  }
  // Absent, unreadable and unparsable entries all leave largest at 0, so one test covers them.
  return largest > 0 ? largest : fallback;
}

}  // namespace quarvel::sweep
