#include "cli/ResultTable.h"

#include <cmath>
#include <type_traits>

namespace quarvel::cli {

std::string CellText(const TCell& cell) {
  struct TText {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(const std::string& text) const { return text; }
    std::string operator()(long long number) const { return std::to_string(number); }
    std::string operator()(unsigned long long number) const { return std::to_string(number); }
    std::string operator()(bool truth) const { return truth ? "true" : "false"; }
    std::string operator()(double number) const {
      // Only a number a long long holds is cast: any other cast is undefined.
      if (std::isfinite(number) && std::abs(number) < 0x1p63 && number == std::trunc(number))
        return std::to_string(static_cast<long long>(number));
      // The JSON library's shortest form, as the JSON form writes the number.
      return nlohmann::ordered_json(number).dump();
    }
  };
  return std::visit(TText{}, cell);
}

nlohmann::ordered_json CellJson(const TCell& cell) {
  return std::visit(
      [](const auto& value) -> nlohmann::ordered_json {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
          return nullptr;
        else
          return value;
      },
      cell);
}

}  // namespace quarvel::cli
