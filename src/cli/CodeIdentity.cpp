/*
 * Writes the code identity of a benchmark row: the same three keys go in for both sorts of entry,
 * in a fixed order.
 */
#include "cli/CodeIdentity.h"

namespace quarvel::cli {

void AddCodeIdentity(nlohmann::ordered_json& row, const std::optional<TCodeIdentity>& code) {
  using nlohmann::ordered_json;
  row["library"] = code ? ordered_json(code->library.path) : ordered_json(nullptr);
  row["library_sha256"] = code ? ordered_json(code->library.sha256) : ordered_json(nullptr);
  row["symbol"] = code ? ordered_json(code->symbol) : ordered_json(nullptr);
}

}  // namespace quarvel::cli
