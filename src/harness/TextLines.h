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

// The same text as JoinTextLines(SplitTextLines(Text)), made piece by piece
// for a text of any size: every line end (CR, LF or CR LF) becomes CR LF,
// and a last line without one gets it. A CR LF split over two pieces
// counts once.
class TLineEndNormaliser {
 public:
  // The normalised text of the next piece, valid until the next call.
  std::string_view Piece(std::string_view Text);
  // What the end of the text adds: CR LF after an unended last line.
  std::string_view Finish();

 private:
  std::string out_;
  bool afterCR_ = false;   // the last byte seen was a CR
  bool lineOpen_ = false;  // bytes since the last line end
};

}  // namespace quarvel
