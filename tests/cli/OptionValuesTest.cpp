// The shared option values: each parsed from decimal text within its range,
// everything else refused in words that name the range.
#include "cli/OptionValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::cli {
namespace {

// Each row compares the whole optional, so a refused text stays apart from a parsed zero: "0" must
// give 0 as a seed but nothing at all as a number of jobs. The rows sit on both sides of the
// limits, where a wrapping or clamping parser would still return a plausible number.
TEST(OptionValues, WholeNumbersAreDecimalDigitsWithinTheirRange) {
  const struct {
    // The option type is part of the row, so types with different ranges share one loop; adding a
    // type needs no new test body.
    const TValueType<uint64_t>& type;
    const char* text;
    std::optional<uint64_t> value;
    const char* why;
  } cases[] = {
      {SeedValue(), "0", 0, "the least seed"},
      {SeedValue(), "18446744073709551615", UINT64_MAX, "the greatest seed"},
      {SeedValue(), "18446744073709551616", std::nullopt, "one more would wrap to 0"},
      {SeedValue(), "-1", std::nullopt, "a sign would wrap to the greatest seed"},
      {SeedValue(), "+5", std::nullopt, "no sign at all"},
      {SeedValue(), "0x10", std::nullopt, "decimal only, never hexadecimal"},
      {SeedValue(), " 5", std::nullopt, "no blank"},
      {SeedValue(), "", std::nullopt, "an empty value"},
      {JobsValue(), "0", std::nullopt, "no worker at all"},
      {JobsValue(), "4096", 4096, "the most workers"},
      {JobsValue(), "1e3", std::nullopt, "no exponent in a count"},
      {CaseCountValue(), "99999999999999999999999", std::nullopt, "beyond 64 bits, never clamped"},
      {CaseCountValue(), "1000000000000", 1000000000000, "the most cases"},
      {RepetitionsValue(), "100001", std::nullopt, "above the most rounds"},
  };
  for (const auto& c : cases) {
    // The trace prints the text and the reason, because the comparison below shows only the two
    // optionals and many rows expect an empty one.
    SCOPED_TRACE(std::string(c.text) + ": " + c.why);
    EXPECT_EQ(c.type.parse(c.text), c.value);
  }
}

// The doubles are compared exactly, without a tolerance: parsing "1e-3" must give the very double
// that the compiler gives for 0.001. NaN and the infinities are refused rows, never expected
// values, since NaN would not even equal itself here.
TEST(OptionValues, NumbersAreFiniteDecimalsWithinTheirRange) {
  const struct {
    const TValueType<double>& type;
    const char* text;
    std::optional<double> value;
    const char* why;
  } cases[] = {
      {PrecisionValue(), "0.01", 0.01, "plus or minus 1 %"},
      {PrecisionValue(), "1e-3", 0.001, "an exponent is decimal too"},
      {PrecisionValue(), "nan", std::nullopt, "NaN passes every comparison of a range"},
      {PrecisionValue(), "0.00001", std::nullopt, "below the least fraction"},
      {RatioValue(), "1.03", 1.03, "3 % slower"},
      {RatioValue(), "1", std::nullopt, "a ratio of 1 is no regression"},
      {RatioValue(), "inf", std::nullopt, "an infinite limit never fires"},
      {RatioValue(), "1e400", std::nullopt, "beyond a double"},
      {TimeoutValue(), "0x10", std::nullopt, "hexadecimal"},
      {FuzzTimeValue(), "-inf", std::nullopt, "a negative infinity"},
      {BatchValue(), "0.0001", 0.0001, "the shortest batch"},
      {MaxTimeValue(), "86401", std::nullopt, "above a day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + ": " + c.why);
    EXPECT_EQ(c.type.parse(c.text), c.value);
  }
}

// K and M count in powers of 1024, with or without the iB ending: "4K" is 4096 and "64KiB" is
// 65536. "1024M" is still taken as 1 << 30, while "1025M" is refused. A lower-case unit, a blank
// before the unit, a sign and a unit without digits are refused as well.
TEST(OptionValues, SizesAreBytesOrBinaryMultiples) {
  const struct {
    const char* text;
    std::optional<std::size_t> bytes;
  } cases[] = {{"16", 16},           {"64B", 64},         {"4K", 4096},         {"64KiB", 65536},
               {"16M", 16u << 20},   {"1MiB", 1u << 20},  {"0", 0},             {"1024M", 1u << 30},
               {"1025M", std::nullopt}, {"", std::nullopt}, {"K", std::nullopt}, {"4k", std::nullopt},
               {"4 KiB", std::nullopt}, {"-4", std::nullopt}, {"4G", std::nullopt},
               {"99999999999999999999M", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(TextSizeValue().parse(c.text), c.bytes) << c.text;
  // The same "0" that a text size accepts is refused here, so the two size types must keep
  // separate lower limits.
  EXPECT_EQ(MemorySizeValue().parse("0"), std::nullopt) << "no memory to spread copies over";
}

// A candidate's memory: enough for its process to start, and gibibytes.
TEST(OptionValues, ACandidatesMemoryIsASizeFrom64MiBToATebibyte) {
  // The counts are widened to 64 bits before the shift, since 16 << 30 does not fit an int. The
  // rows bracket both ends: 64M and 1024G pass, 63M and 1025G do not.
  const struct {
    const char* text;
    std::optional<uint64_t> bytes;
  } cases[] = {{"16G", uint64_t{16} << 30}, {"1GiB", uint64_t{1} << 30}, {"64M", uint64_t{64} << 20},
               {"1024G", uint64_t{1} << 40}, {"63M", std::nullopt},     {"1025G", std::nullopt},
               {"2g", std::nullopt},         {"16 G", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(CandidateMemoryValue().parse(c.text), c.bytes) << c.text;
}

// The sentences are compared in full, so a changed limit, example or wording in an option type
// shows up here. Large limits must be written out in digits, as 31536000 is, and not with an
// exponent.
TEST(OptionValues, ARefusalNamesTheOptionTheRangeAndAShortenedValue) {
  EXPECT_EQ(RefusalOf("--fail-above", RatioValue(), "nan"),
            "--fail-above takes a ratio above 1, such as 1.03 (not 'nan')");
  EXPECT_EQ(RefusalOf("--precision", PrecisionValue(), "2"),
            "--precision takes a fraction from 0.0001 to 1, such as 0.01 (not '2')");
  EXPECT_EQ(RefusalOf("--time", FuzzTimeValue(), "0"),
            "--time takes a number of seconds from 0.001 to 31536000, such as 10 (not '0')");
  // Of the 400 digits only the first 24 are quoted, followed by three dots, so that a huge
  // argument cannot flood the message.
  EXPECT_EQ(RefusalOf("--seed", SeedValue(), std::string(400, '9')),
            "--seed takes a whole number from 0 to 18446744073709551615, such as 42 (not '" + std::string(24, '9') +
                "...')");
}

}  // namespace
}  // namespace quarvel::cli
