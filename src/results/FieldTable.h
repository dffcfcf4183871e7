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
// The read form: the same, so that an object whose keys are data keeps
// their order.
using TReadJson = nlohmann::ordered_json;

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

// An object whose keys are data, not fields (a count per text length
// class): its members in order.
template <class T>
struct TKeyed {
  using TItem = T;
  std::vector<std::pair<std::string, T>> items;
  bool operator==(const TKeyed&) const = default;
};

template <class T>
inline constexpr bool IS_KEYED = false;
template <class T>
inline constexpr bool IS_KEYED<TKeyed<T>> = true;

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
  } else if constexpr (IS_KEYED<T>) {
    TJson object = TJson::object();
    for (const auto& [key, item] : value.items) object[key] = ValueJson(item);
    return object;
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

// What a reader expects of a value of type T, for messages: "a number".
template <class T>
const char* Expected() {
  if constexpr (CTabled<T> || IS_KEYED<T>) return "an object";
  else if constexpr (std::is_same_v<T, std::string>) return "a string";
  else if constexpr (std::is_same_v<T, bool>) return "true or false";
  else if constexpr (std::is_integral_v<T>) return "a whole number";
  else if constexpr (std::is_floating_point_v<T>) return "a number";
  else if constexpr (requires(T value) { value.first; value.second; }) return "a pair";
  else return "a list";
}

// The member may be null (std::optional, TLeftOut) or anything (TFreeJson).
template <class T>
inline constexpr bool TAKES_NULL = requires(T value) { value.has_value(); *value; } || std::is_same_v<T, TFreeJson>;

template <class T>
[[noreturn]] void WrongType(const TReadJson& json, const TPlace& place) {
  place.Wrong(std::string("is ") + json.type_name() + ", not " + Expected<T>());
}

template <class T>
void ReadValue(const TReadJson& json, T& value, const TPlace& place);

template <class T>
void ReadObject(const TReadJson& json, T& object, const TPlace& place) {
  if (!json.is_object()) WrongType<T>(json, place);
  std::apply(
      [&](const auto&... field) {
        const auto read = [&](const auto& f) {
          if (!f.key) {
            using TValue = std::decay_t<decltype(object.*(f.member))>;
            if constexpr (CTabled<TValue>) ReadObject(json, object.*(f.member), place);
            return;
          }
          using TValue = std::decay_t<decltype(object.*(f.member))>;
          const auto found = json.find(f.key);
          if (f.required && (found == json.end() || found->is_null()))
            place.Wrong(std::string("has no \"") + f.key + "\"");
          if (found == json.end()) return;
          if (found->is_null()) {
            if constexpr (!TAKES_NULL<TValue>) WrongType<TValue>(*found, place.In(f.key));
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
  } else if constexpr (IS_KEYED<T>) {
    if (!json.is_object()) WrongType<T>(json, place);
    value.items.clear();
    for (const auto& [key, item] : json.items())
      ReadValue(item, value.items.emplace_back(key, typename T::TItem{}).second, place.In(key.c_str()));
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!json.is_string()) WrongType<T>(json, place);
    value = json.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!json.is_boolean()) WrongType<T>(json, place);
    value = json.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    // A whole number that the member holds as it is: no wrap, no cut.
    if (json.is_number_float()) place.Wrong("is not a whole number");
    if (!json.is_number_integer()) WrongType<T>(json, place);
    bool fits = false;
    if (json.is_number_unsigned())
      fits = json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    else if (json.is_number_integer())
      fits = std::is_signed_v<T> && json.get<std::int64_t>() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
             json.get<std::int64_t>() <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
    if (!fits) {
      if constexpr (sizeof(T) < sizeof(int64_t))
        place.Wrong("is not a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                    std::to_string(std::numeric_limits<T>::max()));
      else
        place.Wrong(std::is_signed_v<T> ? "is not a whole number" : "is not a whole number of zero or more");
    }
    value = json.get<T>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!json.is_number()) WrongType<T>(json, place);
    value = json.get<T>();
  } else if constexpr (requires { value.has_value(); *value; }) {
    // null in a list of optional values (a comparison's missing cell)
    if (json.is_null()) {
      value.reset();
      return;
    }
    value.emplace();
    ReadValue(json, *value, place);
  } else if constexpr (requires { value.first; value.second; }) {
    if (!json.is_array() || json.size() != 2) WrongType<T>(json, place);
    ReadValue(json[0], value.first, place);
    ReadValue(json[1], value.second, place);
  } else {
    if (!json.is_array()) WrongType<T>(json, place);
    value.clear();
    for (std::size_t i = 0; i < json.size(); ++i)
      ReadValue(json[i], value.emplace_back(), {place.file, place.where + ", item " + std::to_string(i + 1)});
  }
}

}  // namespace quarvel::results
