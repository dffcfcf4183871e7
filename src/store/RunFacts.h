// Facts of a run that its file states only indirectly: the target class in
// a processor class, a run's time in a header's date text, and whether a
// file was written by a newer program than this one.
#pragma once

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

// True when Version ("1.7.0") is a later release than Reader ("1.6.4"),
// comparing the dotted numbers from the left.
bool IsLaterVersion(std::string_view version, std::string_view reader);

}  // namespace quarvel::store
