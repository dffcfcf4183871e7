/*
 * Takes the two header lines of a report block apart by finding their fixed pieces and copying the
 * text between them. A line that lacks a piece, or has the pieces out of order, gives nothing
 * instead of a partly filled header.
 */
#include "harness/ReportHeaders.h"

namespace quarvel {
namespace {

// The fixed pieces of the formats, in the order they appear.
constexpr std::string_view RUNNING = "] Running \"";
// Both kinds begin with the quote that closes the program name, so cutting the kind off removes
// that quote too.
constexpr std::string_view VALIDATION_KIND = "\" validation";
constexpr std::string_view BENCHMARK_KIND = "\" benchmark";
constexpr std::string_view VERSION_WORD = " version ";
constexpr std::string_view SETTINGS = " with compiler settings: \"";
constexpr std::string_view LINE_END = "\".";
constexpr std::string_view OS_START = "OS: \"";
constexpr std::string_view CPU_START = "\". CPU :\"";
constexpr std::string_view DETAILS_SEPARATOR = " / ";

}  // namespace

// The free texts (program, OS, CPU) may hold any of the fixed pieces, so
// each piece is searched from the side where nothing free lies beyond it.
std::optional<THeaderLine1> ParseHeaderLine1(std::string_view Line) {
  if (!Line.starts_with('[') || !Line.ends_with(LINE_END)) return std::nullopt;
  const std::size_t running = Line.find(RUNNING);
  const std::size_t settings = Line.rfind(SETTINGS);
  if (running == std::string_view::npos || settings == std::string_view::npos || settings < running) return std::nullopt;
  // Searches backwards from the settings piece, so the word inside the compiler settings is passed
  // over, and one inside the program name loses to the later, real one.
  const std::size_t version = Line.rfind(VERSION_WORD, settings);
  if (version == std::string_view::npos || version < running) return std::nullopt;
  std::string_view programAndKind = Line.substr(running + RUNNING.size(), version - running - RUNNING.size());
  THeaderLine1 header;
  if (programAndKind.ends_with(VALIDATION_KIND)) {
    header.Validation = true;
    programAndKind.remove_suffix(VALIDATION_KIND.size());
  } else if (programAndKind.ends_with(BENCHMARK_KIND)) {
    header.Validation = false;
    programAndKind.remove_suffix(BENCHMARK_KIND.size());
  } else {
    return std::nullopt;
  }
  // The line starts with a bracket that the running piece cannot match, so running is at least 1
  // and the length cannot wrap below zero.
  header.DateTime = std::string(Line.substr(1, running - 1));
  header.Program = std::string(programAndKind);
  header.Version = std::string(Line.substr(version + VERSION_WORD.size(), settings - version - VERSION_WORD.size()));
  const std::size_t settingsStart = settings + SETTINGS.size();
  header.CompilerSettings = std::string(Line.substr(settingsStart, Line.size() - LINE_END.size() - settingsStart));
  return header;
}

std::optional<THeaderLine2> ParseHeaderLine2(std::string_view Line) {
  if (!Line.starts_with(OS_START) || !Line.ends_with(LINE_END)) return std::nullopt;
  const std::size_t cpu = Line.rfind(CPU_START);
  // Keeps the two pieces from sharing one quote: in a line starting OS: ". CPU :" the second piece
  // is found at 4, below the first piece's length of 5, and the line is refused.
  if (cpu == std::string_view::npos || cpu < OS_START.size()) return std::nullopt;
  const std::size_t cpuStart = cpu + CPU_START.size();
  const std::string_view cpuText = Line.substr(cpuStart, Line.size() - LINE_END.size() - cpuStart);
  // The last separator counts, so "A / B / C" gives the CPU "A / B" and the details "C".
  const std::size_t details = cpuText.rfind(DETAILS_SEPARATOR);
  if (details == std::string_view::npos) return std::nullopt;
  return THeaderLine2{std::string(Line.substr(OS_START.size(), cpu - OS_START.size())),
                      std::string(cpuText.substr(0, details)),
                      std::string(cpuText.substr(details + DETAILS_SEPARATOR.size()))};
}

}  // namespace quarvel
