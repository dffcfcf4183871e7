/*
 * Decides which bytes count as text, at two levels of strictness. TextAsUtf8 takes a whole file,
 * lets TAB, CR and LF through and converts what is not UTF-8 from Latin-1; TextFault judges a
 * single text and refuses those three as well. Both rest on IsValidUtf8, and ShownText escapes
 * just the texts in which TextFault finds something.
 */
#include "store/StoreText.h"

#include "platform/ByteText.h"
#include "platform/PrintableText.h"
#include "store/ImportedRun.h"

namespace quarvel::store {
namespace {

// Bytes from 0x80 up pass, as they may belong to UTF-8 or Latin-1; which of the two is settled
// later for the file as a whole.
bool IsTextByte(unsigned char byte) { return byte >= 0x20 ? byte != 0x7F : byte == '\t' || byte == '\r' || byte == '\n'; }

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int length;
    unsigned minimum;
    if (lead < 0x80) {
      ++at;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, minimum = 0x10000;
    } else {
      return false;
    }
    if (at + length > bytes.size()) return false;
    // The shift leaves the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82
    // AC starts with 2, grows to 0x82 and ends as 0x20AC.
    unsigned code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and codes past U+10FFFF are no UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += length;
  }
  return true;
}

std::string TextFault(std::string_view text) {
  // Must come first: the 0xC2 test below relies on a valid continuation byte following, so that a
  // value under 0xA0 means 0x80 to 0x9F.
  if (!IsValidUtf8(text)) return "is not valid UTF-8";
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F)
      return "holds the control character 0x" + platform::HexBytes(text.substr(at, 1), platform::THexLetters::Upper);
    // U+0080 to U+009F, the second set of control codes, as UTF-8.
    if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0)
      return "holds the control character U+00" + platform::HexBytes(text.substr(at + 1, 1), platform::THexLetters::Upper);
  }
  return {};
}

std::string ShownText(std::string_view text) {
  return TextFault(text).empty() ? std::string(text) : platform::PrintableText(text, text.size());
}

std::string TextAsUtf8(const std::string& label, std::string_view bytes) {
  // Checked before the loop, which would otherwise stop at UTF-16's usual NUL bytes with a less
  // helpful message.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    throw TImportError(label + ": UTF-16 text; result files are UTF-8 or Latin-1 text");
  int line = 1;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (!IsTextByte(byte)) {
      throw TImportError(label + ":" + std::to_string(line) + ": byte 0x" +
                         platform::HexBytes(bytes.substr(at, 1), platform::THexLetters::Upper) +
                         " is no text; not a result file (binary data, or text neither UTF-8 nor Latin-1)");
    }
    // CR, LF and CR LF each end a line.
    if (byte == '\n' || (byte == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'))) ++line;
  }
  // UTF-8 is tried first because Latin-1 gives every byte a character and so could never be ruled
  // out.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return platform::Latin1ToUtf8(bytes);
}

}  // namespace quarvel::store
