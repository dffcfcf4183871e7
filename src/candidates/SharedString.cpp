/*
 * Keeps strings as heap blocks that hold a header with a reference count and a length, then the
 * characters and a terminating zero. An object stores just the pointer to the characters, and both
 * header fields are reached from it by fixed offsets. Copies share a block through Retain and
 * Release, and writers detach through MakeUnique first. Append and Prepend build a new block
 * instead, so other holders keep the old text.
 */
#include "candidates/SharedString.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

namespace quarvel {
namespace {

constexpr std::size_t HEADER_ALIGNMENT = 16;

// The header starts on a 16-byte boundary and the block is rounded up to a
// multiple of 16, so every aligned block of up to 16 bytes that touches the
// header, the characters or the terminator lies inside the allocation.
std::size_t AllocationSize(int32_t length) {
  // The rounding also meets aligned_alloc's demand for a multiple of the alignment: 33 used bytes
  // become 48, while 32 stay 32.
  std::size_t used = HEADER_SIZE + static_cast<std::size_t>(length) + 1;
  return (used + HEADER_ALIGNMENT - 1) / HEADER_ALIGNMENT * HEADER_ALIGNMENT;
}

int32_t* RefCountField(char* chars) { return reinterpret_cast<int32_t*>(chars + REFCOUNT_FIELD_OFFSET); }
int32_t* LengthField(char* chars) { return reinterpret_cast<int32_t*>(chars + LENGTH_FIELD_OFFSET); }

int32_t CheckedLength(std::size_t length) {
  // Tested before the cast, which could otherwise turn a huge size negative; the largest length
  // let through is 2147483583.
  if (length > static_cast<std::size_t>(INT32_MAX) - 64) throw std::length_error("String too long");
  return static_cast<int32_t>(length);
}

}  // namespace

// Hands back a block with count 1 that the caller must store or release; apart from the terminator
// the characters are uninitialised.
char* SharedString::Allocate(int32_t length) {
  if (length < 0) throw std::length_error("Negative string length");
  void* block = std::aligned_alloc(HEADER_ALIGNMENT, AllocationSize(length));
  if (block == nullptr) throw std::bad_alloc();
  char* chars = static_cast<char*>(block) + HEADER_SIZE;
  *RefCountField(chars) = 1;
  *LengthField(chars) = length;
  chars[length] = '\0';
  return chars;
}

SharedString::SharedString(std::string_view bytes) {
  if (bytes.empty()) return;
  chars_ = Allocate(CheckedLength(bytes.size()));
  std::memcpy(chars_, bytes.data(), bytes.size());
}

SharedString SharedString::FromConstant(CountedString constant) {
  SharedString result;
  // Null passes and gives the empty string.
  if (constant != nullptr && RefCountOf(constant) != CONSTANT_REFCOUNT)
    throw std::invalid_argument("Not a constant string");
  result.chars_ = const_cast<char*>(constant);
  return result;
}

SharedString SharedString::OfLength(int32_t length) {
  SharedString result;
  // A negative length goes on to Allocate, which throws.
  if (length == 0) return result;
  result.chars_ = Allocate(length);
  std::memset(result.chars_, 0, static_cast<std::size_t>(length));
  return result;
}

SharedString::SharedString(const SharedString& other) noexcept : chars_(other.chars_) { Retain(); }

SharedString::SharedString(SharedString&& other) noexcept : chars_(other.chars_) { other.chars_ = nullptr; }

SharedString& SharedString::operator=(const SharedString& other) noexcept {
  other.Retain();
  Release();
  chars_ = other.chars_;
  return *this;
}

SharedString& SharedString::operator=(SharedString&& other) noexcept {
  // Without this test, moving a string into itself would release its block and leave it empty.
  if (this != &other) {
    Release();
    chars_ = other.chars_;
    other.chars_ = nullptr;
  }
  return *this;
}

SharedString::~SharedString() { Release(); }

void SharedString::Retain() const noexcept {
  // The count is a plain integer, so threads sharing a block need synchronisation of their own.
  if (chars_ != nullptr && *RefCountField(chars_) != CONSTANT_REFCOUNT) ++*RefCountField(chars_);
}

void SharedString::Release() noexcept {
  if (chars_ == nullptr) return;
  int32_t* count = RefCountField(chars_);
  if (*count != CONSTANT_REFCOUNT && --*count == 0) std::free(chars_ - HEADER_SIZE);
  chars_ = nullptr;
}

std::string_view SharedString::View() const {
  int32_t length = Length();
  if (length <= 0) return {};
  return {chars_, static_cast<std::size_t>(length)};
}

void SharedString::MakeUnique() {
  // A constant's count is never 1, so it is copied like a shared string.
  if (chars_ == nullptr || *RefCountField(chars_) == 1) return;
  int32_t length = Length();
  char* copy = Allocate(length);
  std::memcpy(copy, chars_, static_cast<std::size_t>(length));
  Release();
  chars_ = copy;
}

// Null for the empty string. Copies made later share the block, so call this again before writing
// further.
char* SharedString::MutableChars() {
  MakeUnique();
  return chars_;
}

void SharedString::WriteLengthField(int32_t length) {
  if (chars_ == nullptr) throw std::logic_error("Cannot write the length of an empty string");
  // The bound is the current field, so a length cut from 10 to 4 cannot be raised to 7 afterwards.
  if (length < 0 || length > Length()) throw std::out_of_range("Length field beyond the characters");
  MakeUnique();
  *LengthField(chars_) = length;
}

SharedString& SharedString::Append(std::string_view bytes) {
  if (bytes.empty()) return *this;
  std::string_view current = View();
  char* joined = Allocate(CheckedLength(current.size() + bytes.size()));
  // The empty string has no characters to copy (and a null data pointer,
  // which memcpy may not receive even for zero bytes).
  if (!current.empty()) std::memcpy(joined, current.data(), current.size());
  std::memcpy(joined + current.size(), bytes.data(), bytes.size());
  // Released only after both copies, so bytes may point into this string itself, and a failed
  // allocation leaves it unchanged.
  Release();
  chars_ = joined;
  return *this;
}

SharedString& SharedString::Prepend(std::string_view bytes) {
  if (bytes.empty()) return *this;
  std::string_view current = View();
  char* joined = Allocate(CheckedLength(current.size() + bytes.size()));
  std::memcpy(joined, bytes.data(), bytes.size());
  if (!current.empty()) std::memcpy(joined + bytes.size(), current.data(), current.size());
  Release();
  chars_ = joined;
  return *this;
}

SharedString operator+(const SharedString& left, const SharedString& right) {
  // With one side empty the result shares the other side's block instead of copying it.
  if (right.Empty()) return left;
  if (left.Empty()) return right;
  SharedString result(left.View());
  return result.Append(right.View());
}

}  // namespace quarvel

