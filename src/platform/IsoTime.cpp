#include "platform/IsoTime.h"

#include <ctime>
#include <string_view>

namespace quarvel::platform {

std::string LocalDateTimeIso8601() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  // strftime writes the offset as +hhmm; the extended form has a colon.
  const std::string_view written(text, length);
  if (length < 5) return std::string(written);
  return std::string(written.substr(0, length - 2)) + ":" + std::string(written.substr(length - 2));
}

}  // namespace quarvel::platform
