// The fields of a document's objects as a table: each object type lists its
// members with their JSON keys once (TFieldsOf), and one writer and one
// reader walk that list. A key lives in its table row only, so code that
// fills or reads a document names members, and a misspelt member does not
// compile. A field is added to a document by adding a member to its struct
// and a row to its table.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "results/DocumentError.h"

namespace quarvel::results {

// The written form: keys in the order of the table.
using TJson = nlohmann::ordered_json;
// The read form: key order does not matter to a reader.
using TReadJson = nlohmann::json;

// A value that is left out of its object when it is empty (an optional
// writes null instead).
template <class T>
struct TLeftOut : std::optional<T> {
  using std::optional<T>::optional;
};

template <class T>
inline constexpr bool IS_LEFT_OUT = false;
template <class T>
inline constexpr bool IS_LEFT_OUT<TLeftOut<T>> = true;

// A value written as it is: a part of a document whose shape the program
// does not fix (the machine's noise warnings, a comparison's notes).
struct TFreeJson {
  TJson value;
  bool operator==(const TFreeJson&) const = default;
};

template <class TObject, class TValue>
struct TField {
  const char* key;
  TValue TObject::*member;
  bool required = false;  // a reader refuses an object without it
};

// An ordinary field: absent or null reads as the member's default.
template <class TObject, class TValue>
constexpr TField<TObject, TValue> Field(const char* key, TValue TObject::*member) {
  return {key, member, false};
}

// A field without which the object means nothing (an entry's name).
template <class TObject, class TValue>
constexpr TField<TObject, TValue> Required(const char* key, TValue TObject::*member) {
  return {key, member, true};
}

// A member whose own fields sit in this object, after the fields before it
// (the code identity of a bench entry).
template <class TObject, class TValue>
constexpr TField<TObject, TValue> Flattened(TValue TObject::*member) {
  return {nullptr, member, false};
}

// Specialized next to each object type: static constexpr auto fields = std::tuple{Field(...), ...}.
template <class T>
struct TFieldsOf;

template <class T>
concept CTabled = requires { TFieldsOf<T>::fields; };

// Where a value sits, for messages: "entry 3 (PosEx_Vell_IA32_6_a) \"time_per_call_ns\"".
struct TPlace {
  const std::string* file;
  std::string where;
  TPlace In(const char* key) const { return {file, where + (where.empty() ? "\"" : " \"") + key + "\""}; }
  [[noreturn]] void Wrong(const std::string& what) const { throw TDocumentError(*file + ": " + where + " " + what); }
};

// ---- writing ----

template <class T>
TJson ValueJson(const T& value);

template <class T>
TJson ObjectJson(const T& object) {
  TJson json = TJson::object();
  std::apply(
      [&](const auto&... field) {
        const auto write = [&](const auto& f) {
          using TValue = std::decay_t<decltype(object.*(f.member))>;
          const TValue& value = object.*(f.member);
          if (!f.key) {
            if constexpr (CTabled<TValue>) {
              TJson members = ObjectJson(value);
              for (auto& [key, member] : members.items()) json[key] = std::move(member);
            }
          } else if constexpr (IS_LEFT_OUT<TValue>) {
            if (value.has_value()) json[f.key] = ValueJson(*value);
          } else {
            json[f.key] = ValueJson(value);
          }
        };
        (write(field), ...);
      },
      TFieldsOf<T>::fields);
  return json;
}

template <class T>
TJson ValueJson(const T& value) {
  if constexpr (CTabled<T>) {
    return ObjectJson(value);
  } else if constexpr (std::is_same_v<T, TFreeJson>) {
    return value.value;
  } else if constexpr (std::is_same_v<T, char>) {
    return std::string(1, value);
  } else if constexpr (requires { value.has_value(); *value; }) {
    return value ? ValueJson(*value) : TJson(nullptr);
  } else if constexpr (requires { value.first; value.second; }) {
    return TJson::array({ValueJson(value.first), ValueJson(value.second)});
  } else if constexpr (requires { value.begin(); typename T::value_type; } && !std::is_same_v<T, std::string>) {
    TJson array = TJson::array();
    for (const auto& item : value) array.push_back(ValueJson(item));
    return array;
  } else {
    return TJson(value);
  }
}

// ---- reading ----

template <class T>
void ReadValue(const TReadJson& json, T& value, const TPlace& place);

template <class T>
void ReadObject(const TReadJson& json, T& object, const TPlace& place) {
  if (!json.is_object()) place.Wrong("is not an object");
  std::apply(
      [&](const auto&... field) {
        const auto read = [&](const auto& f) {
          if (!f.key) {
            using TValue = std::decay_t<decltype(object.*(f.member))>;
            if constexpr (CTabled<TValue>) ReadObject(json, object.*(f.member), place);
            return;
          }
          const auto found = json.find(f.key);
          if (found == json.end() || found->is_null()) {
            if (f.required) place.Wrong(std::string("has no \"") + f.key + "\"");
            return;
          }
          ReadValue(*found, object.*(f.member), place.In(f.key));
        };
        (read(field), ...);
      },
      TFieldsOf<T>::fields);
}

template <class T>
T ReadAs(const TReadJson& json, const TPlace& place) {
  T value{};
  ReadValue(json, value, place);
  return value;
}

template <class T>
void ReadValue(const TReadJson& json, T& value, const TPlace& place) {
  if constexpr (CTabled<T>) {
    ReadObject(json, value, place);
  } else if constexpr (std::is_same_v<T, TFreeJson>) {
    value.value = json;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) place.Wrong("is not a string");
    value = json.get<std::string>();
  } else if constexpr (std::is_same_v<T, char>) {
    if (!json.is_string() || json.get<std::string>().size() != 1) place.Wrong("is not one character");
    value = json.get<std::string>()[0];
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) place.Wrong("is not true or false");
    value = json.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    // A whole number that the member holds as it is: no wrap, no cut.
    bool fits = false;
    if (json.is_number_unsigned())
      fits = json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    else if (json.is_number_integer())
      fits = std::is_signed_v<T> && json.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
             json.get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
    if (!fits)
      place.Wrong("is not a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                  std::to_string(std::numeric_limits<T>::max()));
    value = json.get<T>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) place.Wrong("is not a number");
    value = json.get<T>();
  } else if constexpr (requires { value.has_value(); *value; }) {
    value.emplace();
    ReadValue(json, *value, place);
  } else if constexpr (requires { value.first; value.second; }) {
    if (!json.is_array() || json.size() != 2) place.Wrong("is not a pair");
    ReadValue(json[0], value.first, place);
    ReadValue(json[1], value.second, place);
  } else {
    if (!json.is_array()) place.Wrong("is not a list");
    value.clear();
    for (std::size_t i = 0; i < json.size(); ++i)
      ReadValue(json[i], value.emplace_back(), {place.file, place.where + ", item " + std::to_string(i + 1)});
  }
}

}  // namespace quarvel::results
