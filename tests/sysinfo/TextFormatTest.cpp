/*
 * Checks number formatting, number parsing and placeholder filling. Two tables drive most of it:
 * one pairs a value, decimals and separator with the expected text, the other pairs a text and
 * separator with the expected value or a rejection. Each row carries its reason, which is printed
 * when the row fails. Separate tests cover not-a-number and infinities, the error StrToFloat
 * throws, and the order in which arguments fill a template.
 */
#include "sysinfo/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quarvel {
namespace {

struct FixedCase {
  double value;
  int decimals;
  char separator;
  const char* expected;
  const char* why;
};

// These rows run with a precision of 9 significant digits. 2.469... is the difference of 400 and
// 410 over their mean, 10 / 405, in percent. 2.25 is exact in binary, so it tells rounding away
// from zero (2.3) from rounding to even (2.2). In 123456789.25 the integer digits use up the
// precision, which leaves a zero as the decimal.
const FixedCase FIXED_CASES[] = {
    {880.0, 0, '.', "880", "a score: a plain integer"},
    {0.0, 0, '.', "0", "a zero score"},
    {410.0, 0, ',', "410", "no separator without decimals"},
    {2.4691358024691357, 1, '.', "2.5", "400 against 410"},
    {0.0, 1, '.', "0.0", "equal totals"},
    {3.4, 1, ',', "3,4", "the user's separator"},
    {2.25, 1, '.', "2.3", "an exact half rounds away from zero"},
    {0.05, 1, '.', "0.1", "a small value rounds up into the first decimal"},
    {0.04, 1, '.', "0.0", "a smaller one rounds to zero"},
    {9.96, 1, '.', "10.0", "rounding carries into a new integer digit"},
    {-2.46, 1, '.', "-2.5", "a negative value keeps its sign"},
    {999999999.0, 0, '.', "999999999", "nine integer digits stay fixed-point"},
    {1234567890.0, 0, '.', "1.23456789E9", "ten integer digits switch to scientific notation"},
    {1e20, 0, '.', "1E20", "scientific without trailing zeros"},
    {123456789.25, 1, '.', "123456789.0", "the precision limits the decimals as well"},
};

TEST(FormatFixed, WritesTheFixedPointTextOfEachCase) {
  for (const FixedCase& c : FIXED_CASES)
    EXPECT_EQ(FormatFixed(c.value, 9, c.decimals, c.separator), c.expected) << c.why;
}

// The number of decimals has no effect on these texts, and minus infinity keeps its sign.
TEST(FormatFixed, WritesNotANumberAndInfinities) {
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 9, 1, '.'), "NAN");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::infinity(), 9, 0, '.'), "INF");
  EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::infinity(), 9, 0, '.'), "-INF");
}

// For a row with valid false, expected is a filler that is not compared.
struct ParseCase {
  const char* text;
  char separator;
  bool valid;
  long double expected;
  const char* why;
};

// Values are compared exactly, so the fractions are long double literals: 0.01 as a plain double
// would differ from 0.01L where long double is wider. The separator is the one character accepted
// as decimal point, and blanks may surround a number but not split it.
const ParseCase PARSE_CASES[] = {
    {"880", '.', true, 880, "an integer"},
    {"12345", '.', true, 12345, "a five-digit key"},
    {"2.5", '.', true, 2.5L, "a decimal with the separator"},
    {"2,5", ',', true, 2.5L, "a comma as the user's separator"},
    {"2.5", ',', false, 0, "a point is no separator for a comma locale"},
    {"  -7 ", '.', true, -7, "blanks around and a sign"},
    {"+1.5E3", '.', true, 1500, "an exponent"},
    {"1e-2", '.', true, 0.01L, "a lower-case exponent with a sign"},
    {".5", '.', true, 0.5L, "no integer digits"},
    {"5.", '.', true, 5, "no fraction digits"},
    {"Passed", '.', false, 0, "a validation word"},
    {"Faile", '.', false, 0, "a validation word cut to five characters"},
    {"", '.', false, 0, "the empty text"},
    {".", '.', false, 0, "a separator alone"},
    {"1E", '.', false, 0, "an exponent without digits"},
    {"1 000", '.', false, 0, "no digit grouping"},
    {"0x10", '.', false, 0, "no hexadecimal"},
    {"NAN", '.', false, 0, "no not-a-number"},
    {"1E99999", '.', false, 0, "too large to hold"},
};

TEST(TryParseFloat, AcceptsNumbersInTheUsersSpellingOnly) {
  for (const ParseCase& c : PARSE_CASES) {
    // No row expects -1, so a parser that reports success without storing a value fails the
    // comparison below.
    long double value = -1;
    EXPECT_EQ(TryParseFloat(c.text, c.separator, value), c.valid) << c.why << ": '" << c.text << "'";
    if (c.valid) {
      EXPECT_EQ(value, c.expected) << c.why;
    }
  }
}

TEST(StrToFloat, RaisesTheConversionErrorNamingTheText) {
  try {
    StrToFloat("Passed", '.');
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // does not catch it.
    FAIL() << "no error";
  } catch (const NumberConversionError& error) {
    EXPECT_STREQ(error.what(), "'Passed' is not a valid floating point value");
  }
}

TEST(FillPlaceholders, FillsInOrderAndCopiesArgumentsVerbatim) {
  EXPECT_EQ(FillPlaceholders("%s_%s_Validation_%s.txt", {"PosEx", "1.6.4", "Blended_SSE_Centaur (VIA)_F6_M9"}),
            "PosEx_1.6.4_Validation_Blended_SSE_Centaur (VIA)_F6_M9.txt");
  // Filled text must not be scanned again: a second pass from the start would put "x" into the
  // first argument and give "[100x] %s".
  EXPECT_EQ(FillPlaceholders("[%s] %s", {"100%s", "x"}), "[100%s] x") << "a directive inside an argument stays";
  EXPECT_EQ(FillPlaceholders("%s and %s", {"one"}), "one and %s") << "a missing argument leaves the directive";
}

}  // namespace
}  // namespace quarvel
