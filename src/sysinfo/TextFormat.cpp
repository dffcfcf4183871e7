/*
 * Turns numbers into text and back, and fills text templates. FormatFixed splits a double into
 * decimal digits with ToDecimal, rounds those digits as text with RoundToDigits, and lays them out
 * plainly or through Scientific. TryParseFloat goes the other way: it checks the input while
 * rewriting it in the C locale's spelling, then lets strtold_l convert it. StrToFloat adds the
 * exception for callers that cannot go on without a number.
 */
#include "sysinfo/TextFormat.h"

#include <locale.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quarvel {
namespace {

// A finite value as 0.<digits> times 10 to the power exponent; digits has no
// leading or trailing zeros and is empty for zero.
struct TDecimal {
  bool negative = false;
  std::string digits;
  // Position of the decimal point relative to the first digit: 123.5 is digits "1235" with
  // exponent 3, and 0.05 is "5" with exponent -1.
  int exponent = 0;
};

// Seventeen significant digits identify every double, so rounding this text
// gives the same result as rounding the exact binary value.
constexpr int SIGNIFICANT_DIGITS = 17;

TDecimal ToDecimal(double value) {
  TDecimal decimal;
  decimal.negative = std::signbit(value);
  if (value == 0.0) return decimal;
  char text[64];
  const auto written =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, SIGNIFICANT_DIGITS - 1);
  // "d.dddddddddddddddde+XX"
  const std::string_view scientific(text, static_cast<std::size_t>(written.ptr - text));
  const std::size_t exponentMark = scientific.find('e');
  decimal.digits.push_back(scientific[0]);
  decimal.digits.append(scientific.substr(2, exponentMark - 2));
  // The added 1 moves the point from behind the first digit to in front of it: "1.25e+02" becomes
  // 0.125 times 10 to the power 3.
  decimal.exponent = std::atoi(std::string(scientific.substr(exponentMark + 1)).c_str()) + 1;
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

// Keeps the first keep digits, rounding half away from zero.
TDecimal RoundToDigits(TDecimal decimal, int keep) {
  // A negative count means that the value is less than a tenth of the last place kept, so it
  // rounds to zero. A count of 0 still goes on, because the first digit may round up to a 1.
  if (keep < 0) {
    decimal.digits.clear();
    return decimal;
  }
  if (static_cast<std::size_t>(keep) >= decimal.digits.size()) return decimal;
  const bool roundUp = decimal.digits[static_cast<std::size_t>(keep)] >= '5';
  decimal.digits.resize(static_cast<std::size_t>(keep));
  if (roundUp) {
    // Carries through trailing nines. For 9.96875 with keep 2, "99" turns to "00", a 1 goes in
    // front and the exponent rises from 1 to 2, which FormatFixed prints as "10.0" with one
    // decimal.
    int position = keep - 1;
    while (position >= 0 && decimal.digits[static_cast<std::size_t>(position)] == '9') {
      decimal.digits[static_cast<std::size_t>(position)] = '0';
      --position;
    }
    if (position >= 0) {
      ++decimal.digits[static_cast<std::size_t>(position)];
    } else {
      decimal.digits.insert(decimal.digits.begin(), '1');
      ++decimal.exponent;
    }
  }
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

char DigitAt(const TDecimal& decimal, int index) {
  // Positions outside the stored digits are the zeros that TDecimal leaves out, both before the
  // first digit and after the last.
  if (index < 0 || static_cast<std::size_t>(index) >= decimal.digits.size()) return '0';
  return decimal.digits[static_cast<std::size_t>(index)];
}

// Needs at least one digit, which FormatFixed checks before it calls. minExponentDigits pads the
// exponent with zeros: with 2, an exponent of 9 is written "E09".
std::string Scientific(const TDecimal& decimal, int minExponentDigits, char decimalSeparator) {
  std::string text = decimal.negative ? "-" : "";
  text.push_back(decimal.digits[0]);
  if (decimal.digits.size() > 1) {
    text.push_back(decimalSeparator);
    text.append(decimal.digits, 1);
  }
  const int exponent = decimal.exponent - 1;
  std::string exponentDigits = std::to_string(std::abs(exponent));
  if (static_cast<int>(exponentDigits.size()) < minExponentDigits)
    exponentDigits.insert(0, static_cast<std::size_t>(minExponentDigits) - exponentDigits.size(), '0');
  text += exponent < 0 ? "E-" : "E";
  return text + exponentDigits;
}

locale_t ClassicLocale() {
  // Created on the first call and kept for the life of the process, so parsing does not build a
  // locale each time.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  // The measuring pass uses up its argument list, so it works on a copy and leaves the original
  // for the writing pass.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  // A formatting error reports a negative length and yields an empty text.
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  return text;
}

std::string FillPlaceholders(std::string_view format, std::initializer_list<std::string_view> arguments) {
  std::string text;
  auto argument = arguments.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Once the arguments run out, further "%s" are copied literally; surplus arguments are
    // ignored.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && argument != arguments.end()) {
      text.append(*argument++);
      ++i;
    } else {
      text.push_back(format[i]);
    }
  }
  return text;
}

std::string FormatFixed(double value, int precision, int decimals, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  const TDecimal exact = ToDecimal(value);
  // Digits to keep are those before the point plus the decimals, capped by precision: 123.456 with
  // one decimal has exponent 3, keeps 4 digits and becomes "123.5".
  const TDecimal rounded = RoundToDigits(exact, std::min(precision, exact.exponent + decimals));
  // Tested after rounding, since a carry can add an integer digit: 999.5 with precision 3 and no
  // decimals rounds to 1000 and is written "1E3".
  if (!rounded.digits.empty() && rounded.exponent > precision)
    return Scientific(RoundToDigits(exact, precision), decimals, decimalSeparator);

  // A negative value that rounds to zero loses its sign: -0.04 with one decimal is "0.0".
  std::string text = rounded.negative && !rounded.digits.empty() ? "-" : "";
  if (rounded.digits.empty() || rounded.exponent <= 0) {
    text.push_back('0');
  } else {
    for (int i = 0; i < rounded.exponent; ++i) text.push_back(DigitAt(rounded, i));
  }
  if (decimals > 0) {
    text.push_back(decimalSeparator);
    for (int i = 0; i < decimals; ++i) text.push_back(DigitAt(rounded, rounded.exponent + i));
  }
  return text;
}

// Leaves value untouched whenever it returns false. Only signs, digits, one point and an exponent
// reach strtold_l, so spellings it would accept by itself, such as "inf" or hexadecimal, are
// refused here.
bool TryParseFloat(std::string_view text, char decimalSeparator, long double& value) {
  std::size_t i = 0;
  const std::size_t end = text.size();
  while (i < end && text[i] == ' ') ++i;
  std::string classic;  // the number in the C locale's spelling
  if (i < end && (text[i] == '+' || text[i] == '-')) classic.push_back(text[i++]);
  int mantissaDigits = 0;
  while (i < end && IsDigit(text[i])) classic.push_back(text[i++]), ++mantissaDigits;
  if (i < end && text[i] == decimalSeparator) {
    classic.push_back('.');
    ++i;
    while (i < end && IsDigit(text[i])) classic.push_back(text[i++]), ++mantissaDigits;
  }
  // Digits on both sides of the separator count together, so "5." and ".5" pass with a point as
  // separator, but a lone "." does not.
  if (mantissaDigits == 0) return false;
  if (i < end && (text[i] == 'E' || text[i] == 'e')) {
    classic.push_back('e');
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) classic.push_back(text[i++]);
    int exponentDigits = 0;
    while (i < end && IsDigit(text[i])) classic.push_back(text[i++]), ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  while (i < end && text[i] == ' ') ++i;
  if (i != end) return false;

  errno = 0;
  const long double parsed = strtold_l(classic.c_str(), nullptr, ClassicLocale());
  // ERANGE is also set for underflow; only an overflow to infinity is refused, and a tiny value is
  // accepted as converted.
  if (errno == ERANGE && std::isinf(parsed)) return false;
  value = parsed;
  return true;
}

long double StrToFloat(std::string_view text, char decimalSeparator) {
  long double value = 0;
  if (!TryParseFloat(text, decimalSeparator, value))
    throw NumberConversionError(FillPlaceholders("'%s' is not a valid floating point value", {text}));
  return value;
}

}  // namespace quarvel
