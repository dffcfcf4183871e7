// The bytes of a result file as UTF-8 text. The cumulative files hold the
// bytes of the system's 8-bit code page (Latin-1 here) and the JSON results
// UTF-8; a file that is valid UTF-8 is taken as it is, any other as
// Latin-1. Bytes no text file holds (NUL and the other control codes but
// TAB, CR and LF) make it no text file.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::store {

// Raises TImportError naming Label and the line of the first byte that is
// no text.
std::string TextAsUtf8(const std::string& label, std::string_view bytes);

bool IsValidUtf8(std::string_view bytes);

// Why Text cannot be stored ("is not valid UTF-8", "holds the control
// character 0x1B"); empty when it can. Every text of the store is checked
// this way: no back end then stores what another refuses or merges.
std::string TextFault(std::string_view text);

// Text as it may be shown anywhere (a terminal, JSON, a page): valid UTF-8
// without control characters stays as it is; otherwise every byte that is
// no printable ASCII becomes \xNN. For texts a store held before it
// checked them.
std::string ShownText(std::string_view text);

}  // namespace quarvel::store
