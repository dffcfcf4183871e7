// One generated input of PosEx with everything that decides how a candidate
// meets it: the bytes of both strings, the Offset, the byte in each
// terminator position, and where each string lies against inaccessible
// pages. A case is plain data: it is generated, placed, shrunk, written to
// a file and read back as it is.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::fuzz {

// How a string is handed to the candidate.
enum class TStringForm : uint8_t {
  Counted,          // a pointer to the characters, the length field their number
  Null,             // the null pointer, the empty string
  ZeroLengthField,  // a pointer whose length field is 0, characters still behind it
};

// Where a string lies in the memory the candidate sees.
enum class TEdge : uint8_t {
  Inside,          // well away from any inaccessible page
  AfterGuard,      // the header within the first 64 bytes after an inaccessible page
  BeforeGuard,     // the terminator's block as late as the residue allows before one
  TightBeforeGuard,  // the terminator in the last 16-byte block before an inaccessible page
};

struct TStringPlacement {
  TEdge edge = TEdge::Inside;
  uint8_t residue = 0;  // the first character's address modulo 64
  uint8_t terminator = 0;  // the byte in the terminator position
  TStringForm form = TStringForm::Counted;
  // The reference count in the header, which a candidate must not let
  // decide anything: -1 marks a constant string.
  int32_t refCount = -1;

  bool operator==(const TStringPlacement&) const = default;
};

struct TFuzzCase {
  std::string pattern;  // SubStr's characters
  std::string text;     // S's characters
  int32_t Offset = 1;
  // SubStr is the very pointer of S (the pattern then equals the text and
  // patternPlacement is not used).
  bool samePointer = false;
  TStringPlacement patternPlacement;
  TStringPlacement textPlacement;

  bool operator==(const TFuzzCase&) const = default;
};

// The names files and reports use for the forms and edges.
const char* FormName(TStringForm form);
const char* EdgeName(TEdge edge);
// The form or edge of a name; false when it names none.
bool ParseForm(const std::string& name, TStringForm& form);
bool ParseEdge(const std::string& name, TEdge& edge);

}  // namespace quarvel::fuzz
