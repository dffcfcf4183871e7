// The two header lines that open every block of a cumulative file, written
// and read here only:
//   [date time] Running "program" validation version V with compiler settings: "S".
//   [date time] Running "program" benchmark version V with compiler settings: "S".
//   OS: "os". CPU :"cpu / details".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel {

inline constexpr const char* VALIDATION_HEADER_FORMAT =
    "[%s %s] Running \"%s\" validation version %s with compiler settings: \"%s\".";
inline constexpr const char* BENCHMARK_HEADER_FORMAT =
    "[%s %s] Running \"%s\" benchmark version %s with compiler settings: \"%s\".";
inline constexpr const char* HEADER_LINE2_FORMAT = "OS: \"%s\". CPU :\"%s / %s\".";

// The first header line taken apart.
struct THeaderLine1 {
  std::string DateTime;  // the text between the brackets: date, blank, time
  std::string Program;
  bool Validation;       // the validation form; otherwise the benchmark form
  std::string Version;
  std::string CompilerSettings;
};

// The second header line taken apart.
struct THeaderLine2 {
  std::string OS;
  std::string CPU;
  std::string CPUDetails;  // after the last " / "
};

// Nothing for any other line.
std::optional<THeaderLine1> ParseHeaderLine1(std::string_view Line);
std::optional<THeaderLine2> ParseHeaderLine2(std::string_view Line);

}  // namespace quarvel
