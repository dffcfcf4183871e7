// Bytes from a file shown in a message or a table: printable ASCII as it is,
// every other byte (and each byte of alsoEscaped) as \xNN, so that no
// control byte reaches a terminal, cut after Limit bytes with "..." so that a
// huge name cannot flood it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel::platform {

std::string PrintableText(std::string_view bytes, std::size_t limit, std::string_view alsoEscaped = {});

}  // namespace quarvel::platform
