/*
 * Derives facts about a run from short texts: its target class, an ISO time from a printed date,
 * and whether a version is newer than the reader's. Dates and versions share one digit parser,
 * which answers text it does not accept with an empty list.
 */
#include "store/RunFacts.h"

#include <cstdio>
#include <vector>

#include "sysinfo/TarnwickCPUID.h"

namespace quarvel::store {
namespace {

// The target classes that the file names extend by vendor, family and
// model ("%s_%s_F%d_M%d"); the classes after them name a processor alone.
constexpr std::size_t BLENDED_TARGETS = 5;

// The numbers of Text in order, each a run of digits; Separators are the
// characters allowed between them.
std::vector<int> NumbersOf(std::string_view text, std::string_view separators) {
  std::vector<int> numbers;
  bool inNumber = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (!inNumber) numbers.push_back(0);
      numbers.back() = numbers.back() * 10 + (c - '0');
      inNumber = true;
      // Checked after each digit, so the next step reaches at most 100000 * 10 + 9 and cannot
      // overflow.
      if (numbers.back() > 100000) return {};
    } else if (separators.find(c) != std::string_view::npos) {
      inNumber = false;
    } else {
      return {};
    }
  }
  return numbers;
}

}  // namespace

std::string TargetClassOf(std::string_view processorClass) {
  for (std::size_t target = 0; target < BLENDED_TARGETS; ++target) {
    const std::string& name = TarnwickTargetStr[target];
    // The underscore must follow directly, so a name that merely begins another name does not
    // match. The size test keeps that index in range.
    if (processorClass.size() > name.size() && processorClass.starts_with(name) && processorClass[name.size()] == '_')
      return name;
  }
  return std::string(processorClass);
}

std::optional<std::string> IsoFromHeaderDate(std::string_view text) {
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view date = text.substr(0, space);
  std::string_view time = text.substr(space + 1);
  int hourShift = -1;  // -1: a 24-hour clock; 0 AM, 12 PM
  if (time.ends_with(" AM") || time.ends_with(" PM")) {
    hourShift = time.ends_with(" PM") ? 12 : 0;
    time.remove_suffix(3);
  }

  int year, month, day;
  std::vector<int> parts;
  // The separator decides the order of the fields: year first with "-", month first with "/", day
  // first with ".".
  if (!(parts = NumbersOf(date, "-")).empty() && parts.size() == 3 && date.find('-') != std::string_view::npos) {
    year = parts[0], month = parts[1], day = parts[2];
  } else if (!(parts = NumbersOf(date, "/")).empty() && parts.size() == 3 && date.find('/') != std::string_view::npos) {
    month = parts[0], day = parts[1], year = parts[2];
  } else if (!(parts = NumbersOf(date, ".")).empty() && parts.size() == 3 && date.find('.') != std::string_view::npos) {
    day = parts[0], month = parts[1], year = parts[2];
  } else {
    return std::nullopt;
  }
  // A two-digit year such as 24 becomes 2024.
  if (year < 100) year += 2000;
  const std::vector<int> clock = NumbersOf(time, ":");
  if (clock.size() != 3) return std::nullopt;
  int hour = clock[0];
  if (hourShift >= 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
    hour = hour % 12 + hourShift;
  }
  // Second 60 passes, as a leap second can show it.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || clock[1] > 59 || clock[2] > 60)
    return std::nullopt;
  char iso[80];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, clock[1], clock[2]);
  return iso;
}

bool IsLaterVersion(std::string_view version, std::string_view reader) {
  const std::vector<int> mine = NumbersOf(reader, ".");
  const std::vector<int> theirs = NumbersOf(version, ".");
  // Parts compare as numbers, so 1.10 is later than 1.9. Parts the reader lacks count as 0: 1.2.1
  // is later than 1.2, but 1.2.0 is not. A version that cannot be parsed has no parts and is not
  // later.
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const int ours = i < mine.size() ? mine[i] : 0;
    if (theirs[i] != ours) return theirs[i] > ours;
  }
  return false;
}

}  // namespace quarvel::store
