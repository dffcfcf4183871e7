// How the harness writes and reads its texts: "%s" formats filled in order,
// fixed-point numbers with a precision and a number of decimals, and the
// number parser of the user's locale. The decimal separator is passed in, so
// the texts never depend on the process's C locale.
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

// Replaces each "%s" of Format, left to right, by the next argument; the
// arguments are copied as they are (a "%" inside them is not a directive).
std::string FillPlaceholders(std::string_view Format, std::initializer_list<std::string_view> Arguments);

// Fixed-point text of Value with at most Precision significant digits and
// exactly Decimals digits after the separator (none and no separator for 0),
// rounding half away from zero; a value with more than Precision integer
// digits is written in scientific notation ("1.23456789E9"). Not-a-number
// and infinities are written "NAN", "INF" and "-INF".
std::string FormatFixed(double Value, int Precision, int Decimals, char DecimalSeparator);

// Parses blanks, an optional sign, digits with at most one DecimalSeparator,
// an optional exponent ("E" or "e", optional sign, digits) and blanks. False
// for anything else and for a value too large to hold.
bool TryParseFloat(std::string_view Text, char DecimalSeparator, long double& Value);

// As TryParseFloat; raises NumberConversionError
// "'<Text>' is not a valid floating point value" instead of returning false.
long double StrToFloat(std::string_view Text, char DecimalSeparator);

}  // namespace quarvel
