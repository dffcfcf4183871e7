/*
 * Asks the kernel for its identity through uname and takes the distribution's name from an
 * os-release file. The parsing functions work on text passed in and touch no system state, so they
 * can be used on any string.
 */
#include "platform/OSVersion.h"

#include <sys/utsname.h>

#include <fstream>
#include <sstream>

namespace quarvel::platform {
namespace {

constexpr const char* OS_RELEASE_FILES[] = {"/etc/os-release", "/usr/lib/os-release"};

// Reads digits from text at position; stops at the first non-digit.
uint32_t ReadNumber(std::string_view text, std::size_t& position) {
  // Without a digit at position the result is 0 and position stays where it was.
  uint32_t value = 0;
  while (position < text.size() && text[position] >= '0' && text[position] <= '9')
    value = value * 10 + static_cast<uint32_t>(text[position++] - '0');
  return value;
}

// A shell-style value: double quotes allow backslash escapes, single quotes none.
std::string UnquoteValue(std::string_view raw) {
  std::string value;
  char quote = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else if (c == quote) {
      quote = 0;
    } else if (c == '\\' && quote != '\'' && i + 1 < raw.size()) {
      // The escaped character is taken as it is, so \" inside double quotes gives a quote and does
      // not end the value. A backslash at the very end has nothing to escape and is kept.
      value += raw[++i];
    } else {
      value += c;
    }
  }
  return value;
}

}  // namespace

bool QueryKernel(KernelIdentity& kernel) {
  utsname names{};
  // On failure kernel keeps what it held before.
  if (uname(&names) != 0) return false;
  kernel.release = names.release;
  kernel.version = names.version;
  return true;
}

KernelRelease ParseKernelRelease(std::string_view release) {
  KernelRelease parsed{0, 0, 0};
  uint32_t* parts[] = {&parsed.major, &parsed.minor, &parsed.patch};
  std::size_t position = 0;
  for (std::size_t part = 0; part < 3; ++part) {
    if (part > 0) {
      // Parsing ends at the first separator that is not a dot: "5-10" reads 5, stops at the hyphen
      // and gives 5.0.0.
      if (position >= release.size() || release[position] != '.') break;
      ++position;
    }
    *parts[part] = ReadNumber(release, position);
  }
  return parsed;
}

std::string DistributionNameFromOsRelease(std::string_view contents) {
  std::string prettyName;
  std::string name;
  std::istringstream lines{std::string(contents)};
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const std::string_view raw = std::string_view(line).substr(equals + 1);
    // When a key occurs twice the later line wins, even with an empty value.
    if (key == "PRETTY_NAME") prettyName = UnquoteValue(raw);
    if (key == "NAME") name = UnquoteValue(raw);
  }
  return prettyName.empty() ? name : prettyName;
}

std::string ReadDistributionName() {
  for (const char* path : OS_RELEASE_FILES) {
    std::ifstream file(path, std::ios::binary);
    // The first file that opens decides the result, even when it names no distribution.
    if (!file) continue;
    std::ostringstream contents;
    contents << file.rdbuf();
    return DistributionNameFromOsRelease(contents.str());
  }
  return {};
}

}  // namespace quarvel::platform
