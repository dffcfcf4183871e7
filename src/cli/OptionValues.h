// The values of the options the subcommands share, each a type: the name
// --help, the manual page and the completion show for it, its range in
// words, and its parse. A value is parsed once, when the command line is
// read, in decimal only; NaN, infinities, overflow, a sign where none
// belongs and a value out of range are refused with the option's name and
// its range in words ("--fail-above takes a ratio above 1, such as 1.03"),
// so every command that takes the option refuses the same values the same
// way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace quarvel::cli {

// One type of option value.
template <typename T>
struct TValueType {
  std::string typeName;  // "SEED": in --help and the manual page, and what the completion goes by
  std::string words;     // "a whole number from 0 to 18446744073709551615"
  std::string example;   // "42"
  std::function<std::optional<T>(const std::string&)> parse;  // none: the text is no such value
};

// The shared values, one home each for their range.
const TValueType<uint64_t>& SeedValue();         // --seed
const TValueType<uint64_t>& JobsValue();         // -j, --jobs
const TValueType<uint64_t>& RepetitionsValue();  // --repetitions
const TValueType<uint64_t>& CaseCountValue();    // --cases
const TValueType<double>& TimeoutValue();        // --timeout
const TValueType<double>& FuzzTimeValue();       // --time
const TValueType<double>& MaxTimeValue();        // --max-time
const TValueType<double>& BatchValue();          // --batch
const TValueType<double>& PrecisionValue();      // --precision
const TValueType<double>& RatioValue();          // --fail-above
const TValueType<std::size_t>& TextSizeValue();  // --min-size, --max-size
const TValueType<std::size_t>& MemorySizeValue();  // --cold-memory
const TValueType<uint64_t>& CandidateMemoryValue();  // --candidate-memory

// The one-line refusal of a text that is no value of the type.
template <typename T>
std::string RefusalOf(const std::string& option, const TValueType<T>& type, const std::string& text);

// Registers an option of the given type: its value is parsed when the
// command line is read and handed to store; the range in words follows
// the help text.
template <typename T>
CLI::Option* AddValueOption(CLI::App& command, const std::string& name, const TValueType<T>& type,
                            std::type_identity_t<std::function<void(T)>> store, const std::string& help);

// The same for an option whose value is kept as it is, or kept as given.
template <typename T, typename U>
CLI::Option* AddValueOption(CLI::App& command, const std::string& name, const TValueType<T>& type, U& target,
                            const std::string& help) {
  return AddValueOption<T>(command, name, type, [&target](T value) { target = static_cast<U>(value); }, help);
}

template <typename T, typename U>
CLI::Option* AddValueOption(CLI::App& command, const std::string& name, const TValueType<T>& type,
                            std::optional<U>& target, const std::string& help) {
  return AddValueOption<T>(command, name, type, [&target](T value) { target = static_cast<U>(value); }, help);
}

}  // namespace quarvel::cli
