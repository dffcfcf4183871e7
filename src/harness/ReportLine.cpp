#include "harness/ReportLine.h"

namespace quarvel {

int CharPos(char Chr, std::string_view Str) {
  const std::size_t found = Str.find(Chr);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string_view FunctionNameOf(std::string_view Line) {
  const int tab = CharPos('\t', Line);
  return tab == 0 ? std::string_view() : Line.substr(0, static_cast<std::size_t>(tab - 1));
}

std::string_view KeyTextOf(std::string_view Line) {
  const std::size_t tab = Line.rfind('\t');
  return tab == std::string_view::npos ? Line : Line.substr(tab + 1);
}

}  // namespace quarvel
