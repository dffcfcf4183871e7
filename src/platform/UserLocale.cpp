#include "platform/UserLocale.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cstring>

namespace quarvel::platform {
namespace {

// The user's locale for one category, or the C locale when the environment
// names none that is installed. Made once and kept for the process.
locale_t UserLocaleOf(int categoryMask) {
  locale_t locale = newlocale(categoryMask, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) locale = newlocale(categoryMask, "C", static_cast<locale_t>(0));
  return locale;
}

locale_t NumericLocale() {
  static const locale_t locale = UserLocaleOf(LC_NUMERIC_MASK);
  return locale;
}

locale_t TimeLocale() {
  static const locale_t locale = UserLocaleOf(LC_TIME_MASK);
  return locale;
}

std::string FormatNow(const char* format) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  char text[128];
  const std::size_t length = strftime_l(text, sizeof text, format, &local, TimeLocale());
  return std::string(text, length);
}

}  // namespace

char UserDecimalSeparator() {
  const char* radix = nl_langinfo_l(RADIXCHAR, NumericLocale());
  if (radix == nullptr || std::strlen(radix) != 1) return '.';
  return radix[0];
}

std::string UserShortDate() { return FormatNow("%x"); }
std::string UserLongTime() { return FormatNow("%X"); }

}  // namespace quarvel::platform
