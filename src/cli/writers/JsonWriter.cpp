// The JSON form: {"format_version", "kind", "context", "entries"}, see
// docs/cli-json.md.
#include "cli/ResultWriters.h"
#include "cli/RunContext.h"

namespace quarvel::cli {
namespace {

std::string WriteJsonDocument(const TResultTable& table, const TContextSource& context) {
  nlohmann::ordered_json document;
  document["format_version"] = JSON_FORMAT_VERSION;
  document["kind"] = table.kind;
  document["context"] = context();
  // The table's own context is laid over the run's: an equal key replaces the value, a new one is
  // appended.
  for (const auto& [key, value] : table.context.items()) document["context"][key] = value;
  document["entries"] = table.entries;
  // By default dump throws on a string that is not valid UTF-8, so raw bytes must be converted
  // before they reach the table.
  return document.dump(2) + '\n';
}

}  // namespace
}  // namespace quarvel::cli

QUARVEL_RESULT_WRITER(Json, {quarvel::cli::JSON_FORMAT, "json", 1, true, quarvel::cli::WriteJsonDocument})
