/*
 * Turns numbers into text and text into numbers with a decimal separator chosen by the caller,
 * independent of the process locale. FormatFixed breaks a double into decimal digits and an
 * exponent, rounds those digits as text, and then lays them out in fixed or scientific form.
 * TryParseFloat goes the other way: it checks the text itself, respells it for the C locale and
 * leaves the conversion to strtold_l. StrToFloat is the same parser with an exception in place of
 * the false result.
 */
#include "harness/TextFormat.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quarvel {
namespace {

// A finite value as 0.<Digits> times 10 to the power Exponent; Digits has no
// leading or trailing zeros and is empty for zero.
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  // 1234.5 is held as "12345" with Exponent 4, and 0.03125 as "3125" with Exponent -1.
  int Exponent = 0;
};

// Seventeen significant digits identify every double, so rounding this text
// gives the same result as rounding the exact binary value.
constexpr int SIGNIFICANT_DIGITS = 17;

TDecimal ToDecimal(double Value) {
  TDecimal decimal;
  decimal.Negative = std::signbit(Value);
  if (Value == 0.0) return decimal;
  char text[64];
  const auto written =
      std::to_chars(text, text + sizeof text, std::fabs(Value), std::chars_format::scientific, SIGNIFICANT_DIGITS - 1);
  // "d.dddddddddddddddde+XX"
  const std::string_view scientific(text, static_cast<std::size_t>(written.ptr - text));
  const std::size_t exponentMark = scientific.find('e');
  decimal.Digits.push_back(scientific[0]);
  decimal.Digits.append(scientific.substr(2, exponentMark - 2));
  // One is added because the point moves in front of the first digit: 1.2345e+03 becomes 0.12345
  // times 10 to the power 4.
  decimal.Exponent = std::atoi(std::string(scientific.substr(exponentMark + 1)).c_str()) + 1;
  while (!decimal.Digits.empty() && decimal.Digits.back() == '0') decimal.Digits.pop_back();
  return decimal;
}

// Keeps the first Keep digits, rounding half away from zero.
TDecimal RoundToDigits(TDecimal decimal, int Keep) {
  // A negative Keep means the first digit lies at least one place beyond the rounding digit, so
  // the value is below half a unit and becomes zero.
  if (Keep < 0) {
    decimal.Digits.clear();
    return decimal;
  }
  if (static_cast<std::size_t>(Keep) >= decimal.Digits.size()) return decimal;
  const bool roundUp = decimal.Digits[static_cast<std::size_t>(Keep)] >= '5';
  decimal.Digits.resize(static_cast<std::size_t>(Keep));
  if (roundUp) {
    // Carries through trailing nines. 9.96875 kept to 2 digits turns "99" into "00", gains a
    // leading '1' and a higher Exponent, and ends as "1" with Exponent 2, which is 10. With Keep 0
    // the loop is skipped and the inserted '1' is the whole result, as when 0.75 rounds to 1.
    int position = Keep - 1;
    while (position >= 0 && decimal.Digits[static_cast<std::size_t>(position)] == '9') {
      decimal.Digits[static_cast<std::size_t>(position)] = '0';
      --position;
    }
    if (position >= 0) {
      ++decimal.Digits[static_cast<std::size_t>(position)];
    } else {
      decimal.Digits.insert(decimal.Digits.begin(), '1');
      ++decimal.Exponent;
    }
  }
  while (!decimal.Digits.empty() && decimal.Digits.back() == '0') decimal.Digits.pop_back();
  return decimal;
}

char DigitAt(const TDecimal& decimal, int index) {
  // Positions outside Digits are zeros of the number: negative ones lie between the decimal point
  // and the first digit, those past the end were stripped as trailing zeros.
  if (index < 0 || static_cast<std::size_t>(index) >= decimal.Digits.size()) return '0';
  return decimal.Digits[static_cast<std::size_t>(index)];
}

std::string Scientific(const TDecimal& decimal, int MinExponentDigits, char DecimalSeparator) {
  std::string text = decimal.Negative ? "-" : "";
  // Needs at least one digit, so zero must not get here; FormatFixed checks for that before it
  // calls.
  text.push_back(decimal.Digits[0]);
  if (decimal.Digits.size() > 1) {
    text.push_back(DecimalSeparator);
    text.append(decimal.Digits, 1);
  }
  const int exponent = decimal.Exponent - 1;
  std::string exponentDigits = std::to_string(std::abs(exponent));
  if (static_cast<int>(exponentDigits.size()) < MinExponentDigits)
    exponentDigits.insert(0, static_cast<std::size_t>(MinExponentDigits) - exponentDigits.size(), '0');
  text += exponent < 0 ? "E-" : "E";
  return text + exponentDigits;
}

locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FillPlaceholders(std::string_view Format, std::initializer_list<std::string_view> Arguments) {
  std::string text;
  auto argument = Arguments.begin();
  for (std::size_t i = 0; i < Format.size(); ++i) {
    // A "%s" left over when the arguments run out is copied as it stands, and surplus arguments
    // are dropped. Inserted text is not scanned again, so a "%s" inside an argument stays literal.
    if (Format[i] == '%' && i + 1 < Format.size() && Format[i + 1] == 's' && argument != Arguments.end()) {
      text.append(*argument++);
      ++i;
    } else {
      text.push_back(Format[i]);
    }
  }
  return text;
}

std::string FormatFixed(double Value, int Precision, int Decimals, char DecimalSeparator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value > 0 ? "INF" : "-INF";
  const TDecimal exact = ToDecimal(Value);
  // Exponent plus Decimals counts the digits down to the last wanted decimal: 1234.5 without
  // decimals keeps 4 digits and becomes 1235.
  const TDecimal rounded = RoundToDigits(exact, std::min(Precision, exact.Exponent + Decimals));
  // Tests the rounded exponent because rounding can add a digit: 999999999.5 with Precision 9 and
  // no decimals rounds to ten digits and is written "1E9".
  if (!rounded.Digits.empty() && rounded.Exponent > Precision)
    return Scientific(RoundToDigits(exact, Precision), Decimals, DecimalSeparator);

  // The sign is dropped when nothing is left after rounding, so -0.25 without decimals gives "0"
  // and not "-0".
  std::string text = rounded.Negative && !rounded.Digits.empty() ? "-" : "";
  if (rounded.Digits.empty() || rounded.Exponent <= 0) {
    text.push_back('0');
  } else {
    for (int i = 0; i < rounded.Exponent; ++i) text.push_back(DigitAt(rounded, i));
  }
  if (Decimals > 0) {
    text.push_back(DecimalSeparator);
    for (int i = 0; i < Decimals; ++i) text.push_back(DigitAt(rounded, rounded.Exponent + i));
  }
  return text;
}

bool TryParseFloat(std::string_view Text, char DecimalSeparator, long double& Value) {
  std::size_t i = 0;
  const std::size_t end = Text.size();
  while (i < end && Text[i] == ' ') ++i;
  std::string classic;  // the number in the C locale's spelling
  if (i < end && (Text[i] == '+' || Text[i] == '-')) classic.push_back(Text[i++]);
  int mantissaDigits = 0;
  while (i < end && IsDigit(Text[i])) classic.push_back(Text[i++]), ++mantissaDigits;
  if (i < end && Text[i] == DecimalSeparator) {
    classic.push_back('.');
    ++i;
    while (i < end && IsDigit(Text[i])) classic.push_back(Text[i++]), ++mantissaDigits;
  }
  // At least one digit is required on either side of the separator, so ".5" and "5." pass with '.'
  // as separator, while a lone sign, an empty text or "INF" fails.
  if (mantissaDigits == 0) return false;
  if (i < end && (Text[i] == 'E' || Text[i] == 'e')) {
    classic.push_back('e');
    ++i;
    if (i < end && (Text[i] == '+' || Text[i] == '-')) classic.push_back(Text[i++]);
    int exponentDigits = 0;
    while (i < end && IsDigit(Text[i])) classic.push_back(Text[i++]), ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  while (i < end && Text[i] == ' ') ++i;
  if (i != end) return false;

  errno = 0;
  const long double parsed = strtold_l(classic.c_str(), nullptr, ClassicLocale());
  // ERANGE is also reported for results too small to represent; only overflow is refused. Value is
  // written on success alone, so a failed parse leaves the caller's number unchanged.
  if (errno == ERANGE && std::isinf(parsed)) return false;
  Value = parsed;
  return true;
}

long double StrToFloat(std::string_view Text, char DecimalSeparator) {
  long double value = 0;
  if (!TryParseFloat(Text, DecimalSeparator, value))
    throw NumberConversionError(FillPlaceholders("'%s' is not a valid floating point value", {Text}));
  return value;
}

}  // namespace quarvel
