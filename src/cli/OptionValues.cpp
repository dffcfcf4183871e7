/*
 * Builds the shared option types from three strict parsers, for whole numbers, decimals and byte
 * sizes, which answer nullopt for text they cannot read in full. A type wraps a parser with a
 * range check and the words that state the range. The accessors return references to
 * function-local statics, built on the first call and shared afterwards. AddValueOption copies a
 * type into a CLI11 callback, which parses the text and either hands the value to the store or
 * throws the wording of RefusalOf.
 */
#include "cli/OptionValues.h"

#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "sweep/SweepCells.h"

namespace quarvel::cli {
namespace {

// A refused text is shown up to this many characters: enough to see what was
// typed, never a screenful.
constexpr std::size_t SHOWN_TEXT = 24;

// The fewest digits that give the number back, never in exponent form
// ("0.0001", "31536000").
std::string NumberText(double value) {
  // Holds every bound passed in below. Fixed form of a very large or very small double can need
  // hundreds of characters; to_chars then reports an error and std::to_string, with its six
  // decimals, takes over.
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return error == std::errc() ? std::string(text.data(), end) : std::to_string(value);
}

// Decimal digits only: no sign, no blank, no "0x", no exponent.
std::optional<uint64_t> WholeNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflow arrives as an error and does not wrap: 18446744073709551615 is read,
  // 18446744073709551616 is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number ("0.01", "1e-3"); "0x10", "nan", "inf" and
// numbers beyond a double's range are none.
std::optional<double> DecimalNumber(const std::string& text) {
  double value = 0;
  // The general format reads "0x10" as 0 and stops at the x, so the test of the end pointer
  // refuses it. It does accept "nan" and "inf", which is why isfinite is needed. A leading minus
  // is also read here; the callers' ranges, all above zero, turn it away.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Digits and a unit (none or B, K or KiB, M or MiB, G or GiB), without
// overflow.
std::optional<std::size_t> ByteSize(const std::string& text) {
  // Splits at the first character that is no digit: "64KiB" gives "64" and "KiB". Without a unit
  // this is npos, and substr(0, npos) below takes the whole text. A bare "K" leaves an empty
  // count, which WholeNumber refuses.
  const std::size_t digits = text.find_first_not_of("0123456789");
  const std::string unit = digits == std::string::npos ? "" : text.substr(digits);
  // Stays zero for an unknown unit, including lower-case ones; the test below looks at this first,
  // so it never divides by zero.
  std::size_t multiple = 0;
  if (unit.empty() || unit == "B") multiple = 1;
  else if (unit == "K" || unit == "KiB") multiple = std::size_t{1} << 10;
  else if (unit == "M" || unit == "MiB") multiple = std::size_t{1} << 20;
  else if (unit == "G" || unit == "GiB") multiple = std::size_t{1} << 30;
  const std::optional<uint64_t> count = WholeNumber(text.substr(0, digits));
  // Dividing the maximum avoids the overflow that multiplying first would cause. With a 64-bit
  // size_t and the unit G the largest count is 17179869183, so "17179869184G" is refused.
  if (multiple == 0 || !count || *count > std::numeric_limits<std::size_t>::max() / multiple) return std::nullopt;
  return *count * multiple;
}

// The words and the check use the same two bounds, both included, so they cannot drift apart. The
// text in counted brings its own leading blank: " of threads" gives "a whole number of threads
// from 1 to 4096". The bounds are captured by value because the parse outlives this call.
TValueType<uint64_t> WholeNumberType(const std::string& typeName, const std::string& counted, uint64_t lowest,
                                     uint64_t highest, const std::string& example) {
  return {typeName, "a whole number" + counted + " from " + std::to_string(lowest) + " to " + std::to_string(highest),
          example, [lowest, highest](const std::string& text) -> std::optional<uint64_t> {
            const std::optional<uint64_t> value = WholeNumber(text);
            if (value && *value >= lowest && *value <= highest) return value;
            return std::nullopt;
          }};
}

// A number within [lowest, highest], named in words by what.
TValueType<double> DecimalType(const std::string& typeName, const std::string& what, double lowest, double highest,
                               const std::string& example) {
  return {typeName, what + " from " + NumberText(lowest) + " to " + NumberText(highest), example,
          [lowest, highest](const std::string& text) -> std::optional<double> {
            const std::optional<double> value = DecimalNumber(text);
            if (value && *value >= lowest && *value <= highest) return value;
            return std::nullopt;
          }};
}

TValueType<std::size_t> SizeType(std::size_t lowest, std::size_t highest, const std::string& example) {
  // A lowest of 0 reads "up to", as there is nothing to warn about below it. The upper end is
  // shown in whole MiB, so a highest of 268435456 would read "256M".
  const std::string range = lowest == 0 ? "up to " : "from " + std::to_string(lowest) + " B to ";
  return {"SIZE", "a size in bytes, or with K, KiB, M or MiB, " + range + std::to_string(highest >> 20) + "M",
          example, [lowest, highest](const std::string& text) -> std::optional<std::size_t> {
            const std::optional<std::size_t> value = ByteSize(text);
            if (value && *value >= lowest && *value <= highest) return value;
            return std::nullopt;
          }};
}

// The long name of an option given as "-j,--jobs".
std::string LongName(const std::string& names) { return names.substr(names.rfind(',') + 1); }

}  // namespace

// The range is all of uint64_t, so the range check turns nothing away; only text that WholeNumber
// cannot read is refused.
const TValueType<uint64_t>& SeedValue() {
  static const TValueType<uint64_t> type =
      WholeNumberType("SEED", "", 0, std::numeric_limits<uint64_t>::max(), "42");
  return type;
}

// Starts at 1, so a store never receives a thread count of 0.
const TValueType<uint64_t>& JobsValue() {
  static const TValueType<uint64_t> type = WholeNumberType("N", " of threads", 1, 4096, "4");
  return type;
}

const TValueType<uint64_t>& RepetitionsValue() {
  static const TValueType<uint64_t> type = WholeNumberType("N", "", 1, 100000, "10");
  return type;
}

const TValueType<uint64_t>& CaseCountValue() {
  // A trillion cases take the fastest entry a day or more.
  static const TValueType<uint64_t> type = WholeNumberType("N", " of cases", 1, 1000000000000, "100000");
  return type;
}

// Zero lies below the range, so "0" is refused and cannot stand for "no limit".
const TValueType<double>& TimeoutValue() {
  static const TValueType<double> type = DecimalType("SECONDS", "a number of seconds", 0.001, 86400, "60");
  return type;
}

// The upper end works out to 31536000, which NumberText writes in the help without an exponent.
const TValueType<double>& FuzzTimeValue() {
  static const TValueType<double> type = DecimalType("SECONDS", "a number of seconds", 0.001, 86400.0 * 365, "10");
  return type;
}

// Fractions are fine above the lower end: "1.5" passes, "0.5" is refused.
const TValueType<double>& MaxTimeValue() {
  static const TValueType<double> type = DecimalType("SECONDS", "a number of seconds", 1, 86400, "600");
  return type;
}

const TValueType<double>& BatchValue() {
  static const TValueType<double> type = DecimalType("SECONDS", "a number of seconds", 0.0001, 10, "0.02");
  return type;
}

const TValueType<double>& PrecisionValue() {
  static const TValueType<double> type = DecimalType("FRACTION", "a fraction", 0.0001, 1, "0.01");
  return type;
}

// Written out without DecimalType because its lower end is excluded: "1" and "1.0" are refused,
// "1.0001" passes. There is no upper end beyond being finite.
const TValueType<double>& RatioValue() {
  static const TValueType<double> type{"RATIO", "a ratio above 1", "1.03",
                                       [](const std::string& text) -> std::optional<double> {
                                         const std::optional<double> value = DecimalNumber(text);
                                         if (value && *value > 1) return value;
                                         return std::nullopt;
                                       }};
  return type;
}

// Zero is a valid size here, unlike in MemorySizeValue, which shares the upper limit but starts at
// 1 byte.
const TValueType<std::size_t>& TextSizeValue() {
  static const TValueType<std::size_t> type = SizeType(0, sweep::COLD_MEMORY_LIMIT, "64K");
  return type;
}

const TValueType<std::size_t>& MemorySizeValue() {
  // The cold state spreads its copies over at most this much.
  static const TValueType<std::size_t> type = SizeType(1, sweep::COLD_MEMORY_LIMIT, "256M");
  return type;
}

const TValueType<uint64_t>& CandidateMemoryValue() {
  // Below this a child cannot even start: it inherits the program's memory.
  constexpr uint64_t LOWEST = uint64_t{64} << 20, HIGHEST = uint64_t{1} << 40;
  // The words repeat the bounds by hand, so a change to LOWEST or HIGHEST must be made in both
  // places. Here 64M is 67108864 bytes and 1024G is 2 to the power 40.
  static const TValueType<uint64_t> type{"SIZE", "a size in bytes, or with K, KiB, M, MiB, G or GiB, from 64M to 1024G",
                                         "4G", [](const std::string& text) -> std::optional<uint64_t> {
                                           const std::optional<std::size_t> value = ByteSize(text);
                                           if (value && *value >= LOWEST && *value <= HIGHEST) return *value;
                                           return std::nullopt;
                                         }};
  return type;
}

// For the jobs type and the text "0" this gives "--jobs takes a whole number of threads from 1 to
// 4096, such as 4 (not '0')". Text of exactly 24 characters is shown whole; from 25 on it is cut
// and gets the dots.
template <typename T>
std::string RefusalOf(const std::string& option, const TValueType<T>& type, const std::string& text) {
  const std::string shown = text.size() > SHOWN_TEXT ? text.substr(0, SHOWN_TEXT) + "..." : text;
  return option + " takes " + type.words + ", such as " + type.example + " (not '" + shown + "')";
}

// The type_identity_t keeps T from being deduced from store, so callers can pass a plain lambda
// and T comes from the type alone.
template <typename T>
CLI::Option* AddValueOption(CLI::App& command, const std::string& name, const TValueType<T>& type,
                            std::type_identity_t<std::function<void(T)>> store, const std::string& help) {
  // Registered as a string so that type.parse sees the text as typed, without CLI11's own number
  // conversion. The callback owns copies of the type and the store, since it runs after this
  // function returns. LongName makes "-j,--jobs" into "--jobs"; without a comma, rfind gives npos,
  // and adding 1 wraps to 0, which keeps the whole name.
  CLI::Option* option = command.add_option_function<std::string>(
      name,
      [option = LongName(name), type, store = std::move(store)](const std::string& text) {
        const std::optional<T> value = type.parse(text);
        if (!value) throw CLI::ValidationError(RefusalOf(option, type, text));
        store(*value);
      },
      help + " (" + type.words + ")");
  option->type_name(type.typeName);
  return option;
}

// The template bodies are visible only in this source, so a value type with another T needs its
// own instantiations here. The std::size_t types use the uint64_t ones where both are the same
// type.
template std::string RefusalOf(const std::string&, const TValueType<uint64_t>&, const std::string&);
template std::string RefusalOf(const std::string&, const TValueType<double>&, const std::string&);
template CLI::Option* AddValueOption(CLI::App&, const std::string&, const TValueType<uint64_t>&,
                                     std::function<void(uint64_t)>, const std::string&);
template CLI::Option* AddValueOption(CLI::App&, const std::string&, const TValueType<double>&,
                                     std::function<void(double)>, const std::string&);

}  // namespace quarvel::cli
