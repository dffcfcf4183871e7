/*
 * Builds the shown text byte by byte, handing each byte to be escaped to HexBytes as a one-byte
 * view.
 */
#include "platform/PrintableText.h"

#include "platform/ByteText.h"

namespace quarvel::platform {

std::string PrintableText(std::string_view bytes, std::size_t limit, std::string_view alsoEscaped) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto code = static_cast<unsigned char>(bytes[i]);
    if (code >= 0x20 && code < 0x7F && alsoEscaped.find(bytes[i]) == std::string_view::npos)
      shown += bytes[i];
    else
      shown += "\\x" + HexBytes(bytes.substr(i, 1));
  }
  // The limit counts input bytes, so four escaped bytes take 16 characters.
  if (bytes.size() > limit) shown += "...";
  return shown;
}

}  // namespace quarvel::platform
