// The harness's owning string: a reference-counted counted string. Copying
// shares the object (both holders then pass the same handle to a candidate);
// the characters are released when the last holder goes. The empty string is
// the null handle. Constant strings (reference count -1) are wrapped without
// counting and never freed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "candidates/CountedString.h"

namespace quarvel {

class SharedString {
 public:
  SharedString() = default;
  explicit SharedString(std::string_view bytes);
  SharedString(const char* bytes) : SharedString(std::string_view(bytes)) {}
  static SharedString FromConstant(CountedString constant);
  // A heap string of `length` zero characters, ready to be filled.
  static SharedString OfLength(int32_t length);

  SharedString(const SharedString& other) noexcept;
  SharedString(SharedString&& other) noexcept;
  SharedString& operator=(const SharedString& other) noexcept;
  SharedString& operator=(SharedString&& other) noexcept;
  ~SharedString();

  CountedString Handle() const { return chars_; }
  int32_t Length() const { return LengthOf(chars_); }
  bool Empty() const { return Length() <= 0; }
  int32_t RefCount() const { return chars_ ? RefCountOf(chars_) : 0; }
  std::string_view View() const;
  std::string ToStdString() const { return std::string(View()); }
  char operator[](int32_t index) const { return chars_[index]; }

  // Writable characters; a shared or constant string is copied first.
  char* MutableChars();
  // Writes the length field in place, keeping the characters and the
  // terminator where they are; a shared or constant string is copied first.
  void WriteLengthField(int32_t length);

  SharedString& Append(std::string_view bytes);
  SharedString& Prepend(std::string_view bytes);

  friend SharedString operator+(const SharedString& left, const SharedString& right);
  friend bool operator==(const SharedString& left, const SharedString& right) {
    return left.View() == right.View();
  }

 private:
  void Release() noexcept;
  void Retain() const noexcept;
  void MakeUnique();
  static char* Allocate(int32_t length);

  char* chars_ = nullptr;
};

}  // namespace quarvel
