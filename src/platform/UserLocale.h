// The user's locale as the environment names it (LC_ALL, LC_NUMERIC,
// LC_TIME, LANG), read without changing the process's C locale.
#pragma once

#include <string>

namespace quarvel::platform {

// The decimal separator of the user's numeric locale ('.' when it cannot be
// read or is not a single byte).
char UserDecimalSeparator();

// The current local date in the user's short date format ("%x"), and the
// current local time in the long time format ("%X"); each reads the clock.
std::string UserShortDate();
std::string UserLongTime();

}  // namespace quarvel::platform
