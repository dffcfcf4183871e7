// Text files as lists of lines: bytes as they are, CR LF written after every
// line, and CR, LF or CR LF accepted as a line end when read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel {

// The lines of Text; a line end after the last line adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view Text);

// Every line followed by CR LF.
std::string JoinTextLines(const std::vector<std::string>& Lines);

}  // namespace quarvel
