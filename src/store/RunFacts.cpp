/*
 * Turns the texts of run files into instants, ISO times and target classes, and judges version
 * texts. A header's date takes two steps: IsoFromHeaderDate brings it into ISO form, which
 * UtcInstantOf can then read. Both return nothing for a text that does not fit, so callers must
 * handle that case. UtcInstantOf and UtcIsoText do the same calendar arithmetic in opposite
 * directions, so a change to one needs the matching change in the other. Nothing here keeps state
 * or asks the system for its time zone.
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
  // An empty list means an unreadable text, so callers look at the size before they index.
  // Separators in a row count as one: "1..2" gives 1 and 2.
  std::vector<int> numbers;
  bool inNumber = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (!inNumber) numbers.push_back(0);
      numbers.back() = numbers.back() * 10 + (c - '0');
      inNumber = true;
      // Tested after every digit, so the next multiplication by ten cannot overflow an int.
      if (numbers.back() > 100000) return {};
    } else if (separators.find(c) != std::string_view::npos) {
      inNumber = false;
    } else {
      return {};
    }
  }
  return numbers;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March, 31
  // for April, 61 for May.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01 the era is 4 and the day in it 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Reads Count digits at At as a number; -1 when they are not all digits.
int DigitsAt(std::string_view text, std::size_t at, std::size_t count) {
  // Lets UtcInstantOf ask for every field before it has looked at the text's length.
  if (at + count > text.size()) return -1;
  int number = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

}  // namespace

std::optional<std::int64_t> UtcInstantOf(std::string_view iso) {
  const int year = DigitsAt(iso, 0, 4), month = DigitsAt(iso, 5, 2), day = DigitsAt(iso, 8, 2);
  const int hour = DigitsAt(iso, 11, 2), minute = DigitsAt(iso, 14, 2), second = DigitsAt(iso, 17, 2);
  // The length comes first, since the tests after it index up to position 16. Second 60 admits a
  // leap second, which counts as the first second of the next minute.
  if (iso.size() < 19 || iso[4] != '-' || iso[7] != '-' || (iso[10] != 'T' && iso[10] != ' ') || iso[13] != ':' ||
      iso[16] != ':' || year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 60)
    return std::nullopt;
  std::size_t at = 19;
  if (at < iso.size() && (iso[at] == '.' || iso[at] == ',')) {
    ++at;
    const std::size_t digits = at;
    while (at < iso.size() && iso[at] >= '0' && iso[at] <= '9') ++at;
    // A point or comma needs at least one digit after it. The fraction is dropped, not rounded.
    if (at == digits) return std::nullopt;
  }
  std::int64_t offset = 0;
  if (at < iso.size() && iso[at] == 'Z') {
    ++at;
  } else if (at < iso.size() && (iso[at] == '+' || iso[at] == '-')) {
    const int sign = iso[at] == '+' ? 1 : -1;
    const int hours = DigitsAt(iso, at + 1, 2);
    // Both "+01:00" and "+0100" are read. Hours alone ("+01") are refused, because the minutes
    // would lie past the end.
    const bool colon = at + 3 < iso.size() && iso[at + 3] == ':';
    const int minutes = DigitsAt(iso, at + (colon ? 4 : 3), 2);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) return std::nullopt;
    offset = sign * (hours * 3600 + minutes * 60);
    at += colon ? 6 : 5;
  }
  if (at != iso.size()) return std::nullopt;
  // The offset is subtracted to reach UTC: 18:23:01+01:00 becomes 17:23:01Z.
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
         minute * 60 + second - offset;
}

std::string UtcIsoText(std::int64_t instant) {
  std::int64_t days = instant / 86400, seconds = instant % 86400;
  // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and second
  // -1, which becomes day -1 and second 86399, or 1969-12-31T23:59:59Z.
  if (seconds < 0) seconds += 86400, --days;
  // The inverse of DaysFromCivil.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes the leap days passed so far out of the day count, so that dividing by 365 gives the
  // year.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
  const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(year), month, day,
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

bool IsVersionText(std::string_view version) {
  int parts = 0;
  std::size_t digits = 0;
  for (const char c : version) {
    if (c >= '0' && c <= '9') {
      if (++digits > 6) return false;
    } else if (c == '.' && digits > 0) {
      ++parts;
      digits = 0;
    } else {
      return false;
    }
  }
  // Parts counts the dots, so three of them make four numbers. A text that is empty or ends in a
  // dot has no digits here and fails.
  return digits > 0 && parts < 4;
}

std::string TargetClassOf(std::string_view processorClass) {
  for (std::size_t target = 0; target < BLENDED_TARGETS; ++target) {
    const std::string& name = TarnwickTargetStr[target];
    // The underscore must follow at once, so a longer word that merely starts with a target's name
    // does not match. A bare target name falls through and is returned as it is.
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
  // The separator decides the order of the fields. NumbersOf gives an empty list when it meets
  // another separator, which leads on to the next form.
  if (!(parts = NumbersOf(date, "-")).empty() && parts.size() == 3 && date.find('-') != std::string_view::npos) {
    year = parts[0], month = parts[1], day = parts[2];
  } else if (!(parts = NumbersOf(date, "/")).empty() && parts.size() == 3 && date.find('/') != std::string_view::npos) {
    month = parts[0], day = parts[1], year = parts[2];
  } else if (!(parts = NumbersOf(date, ".")).empty() && parts.size() == 3 && date.find('.') != std::string_view::npos) {
    day = parts[0], month = parts[1], year = parts[2];
  } else {
    return std::nullopt;
  }
  if (year < 100) year += 2000;
  const std::vector<int> clock = NumbersOf(time, ":");
  if (clock.size() != 3) return std::nullopt;
  int hour = clock[0];
  if (hourShift >= 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 6 PM becomes 18.
    hour = hour % 12 + hourShift;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || clock[1] > 59 || clock[2] > 60)
    return std::nullopt;
  char iso[80];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, clock[1], clock[2]);
  return iso;
}

bool IsLaterVersion(std::string_view version, std::string_view reader) {
  const std::vector<int> mine = NumbersOf(reader, ".");
  const std::vector<int> theirs = NumbersOf(version, ".");
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const int ours = i < mine.size() ? mine[i] : 0;
    if (theirs[i] != ours) return theirs[i] > ours;
  }
  return false;
}

}  // namespace quarvel::store
