// A counted string written by hand into the middle one of three pages, with
// inaccessible pages in front of and behind it. Its own page is read-only
// before any candidate sees it, so a candidate that writes to it faults, and
// one that reads into a neighbouring page faults too.
#pragma once

#include <cstddef>
#include <string_view>

#include "candidates/CountedString.h"
#include "platform/ProtectedPages.h"

namespace quarvel::testing {

class PagedString {
 public:
  // The characters begin `charsAt` bytes into the page (at least the header
  // size, so the header fits in front of them); the bytes from the terminator
  // position to the end of the page hold `after` repeated, zero if it is empty.
  PagedString(std::string_view chars, std::size_t charsAt, std::string_view after);
  // Writes another string into the same page, as the constructor would; the
  // handle of the previous one then points into the new bytes.
  void Rewrite(std::string_view chars, std::size_t charsAt, std::string_view after);

  // Where the characters begin for the layouts the checks use.
  static std::size_t HeaderAtPageStart();
  static std::size_t TerminatorEndsPage(std::size_t length);
  static std::size_t LastCharacterEndsPage(std::size_t length);
  // The latest start on the residue modulo 16 at which the last character
  // (or, with `keepTerminator`, the terminator) still lies in the page.
  static std::size_t LatestStartAtResidue(std::size_t length, std::size_t residue, bool keepTerminator);

  CountedString Handle() const { return handle_; }

 private:
  platform::ProtectedPages pages_;
  CountedString handle_ = nullptr;
};

}  // namespace quarvel::testing
