// Facts of a run that its file states only indirectly: the target class in
// a processor class, a run's time in a header's date text, and whether a
// file was written by a newer program than this one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::store {

// "Blended_SSE2_Intel_F6_M15" -> "Blended_SSE2"; a specific class such as
// "Yonah" is its own target class.
std::string TargetClassOf(std::string_view processorClass);

// The text between the brackets of a first header line, such as
// "12/25/26 18:23:01" (the C locale's short date and long time), as
// "2026-12-25T18:23:01". Reads year-month-day, month/day/year and
// day.month.year dates with a 24-hour or AM/PM time; nothing for others.
std::optional<std::string> IsoFromHeaderDate(std::string_view text);

// An ISO 8601 time ("2026-12-25T18:23:01", with or without fractions of a
// second and an offset such as "+01:00" or "Z") as seconds since
// 1970-01-01T00:00:00Z. A time without an offset (a cumulative file's
// header carries none) is taken as UTC. Nothing for other texts.
std::optional<std::int64_t> UtcInstantOf(std::string_view iso);

// Seconds since 1970 as "2026-12-25T17:23:01Z".
std::string UtcIsoText(std::int64_t instant);

// True for a version this program writes: one to four dotted numbers, such
// as "1.6.4", each of at most six digits.
bool IsVersionText(std::string_view version);

// True when Version ("1.7.0") is a later release than Reader ("1.6.4"),
// comparing the dotted numbers from the left.
bool IsLaterVersion(std::string_view version, std::string_view reader);

}  // namespace quarvel::store
