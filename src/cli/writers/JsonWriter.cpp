// The JSON form: {"format_version", "kind", "context", "entries"}, see
// docs/cli-json.md.
#include "cli/ResultWriters.h"

namespace quarvel::cli {
namespace {

std::string WriteJsonDocument(const TResultTable& table, const TContextSource& context) {
  nlohmann::ordered_json members = context();
  for (const auto& [key, value] : table.context.items()) members[key] = value;
  return results::DocumentText(table.kind, members, table.entries);
}

}  // namespace
}  // namespace quarvel::cli

QUARVEL_RESULT_WRITER(Json, {quarvel::cli::JSON_FORMAT, "json", 1, true, quarvel::cli::WriteJsonDocument})
