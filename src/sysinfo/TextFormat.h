// How the program writes and reads its texts: printf-style formats (the C
// library's, so "%.1f" follows the locale's decimal separator), "%s" formats
// filled in order, fixed-point numbers with a precision and a number of
// decimals, and the number parser of the user's locale. Apart from the
// printf-style formats the decimal separator is passed in, so those texts
// never depend on the process's C locale.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quarvel {

// The conversion error of the number parser.
class NumberConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// printf-style formatting into a std::string.
[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);

// Replaces each "%s" of format, left to right, by the next argument; the
// arguments are copied as they are (a "%" inside them is not a directive).
std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string_view> arguments);

// Fixed-point text of value with at most precision significant digits and
// exactly decimals digits after the separator (none and no separator for 0),
// rounding half away from zero; a value with more than precision integer
// digits is written in scientific notation ("1.23456789E9"). Not-a-number
// and infinities are written "NAN", "INF" and "-INF".
std::string FormatFixed(double value, int precision, int decimals, char decimalSeparator);

// Parses blanks, an optional sign, digits with at most one decimalSeparator,
// an optional exponent ("E" or "e", optional sign, digits) and blanks. False
// for anything else and for a value too large to hold.
bool TryParseFloat(std::string_view text, char decimalSeparator, long double& value);

// As TryParseFloat; raises NumberConversionError
// "'<text>' is not a valid floating point value" instead of returning false.
long double StrToFloat(std::string_view text, char decimalSeparator);

}  // namespace quarvel
