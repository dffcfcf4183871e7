// Reading a result file of the terminal program's bench command. A file of
// repeated runs carries per entry "time_per_call_ns" with the median and
// its interval; a single run carries the scores, of which the total counts.
#include <nlohmann/json.hpp>

#include <stdexcept>

#include "stats/ResultComparison.h"

namespace quarvel::stats {
namespace {

using nlohmann::json;

[[noreturn]] void NotResults(const std::string& label, const std::string& why) {
  throw std::runtime_error("\"" + label + "\" is not a result file of quarvel-cli bench: " + why);
}

std::string TextOr(const json& object, const char* key, const char* fallback) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

}  // namespace

TResultFile ResultFileFromJson(const std::string& label, const std::string& jsonText) {
  const json document = json::parse(jsonText, nullptr, false);
  if (document.is_discarded()) NotResults(label, "it is not valid JSON");
  if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array())
    NotResults(label, "it has no \"entries\" list");
  if (const auto kind = document.find("kind"); kind != document.end() && *kind != "benchmark")
    NotResults(label, "it holds " + kind->dump() + " results, not benchmark results");
  TResultFile file;
  file.label = label;
  const json context = document.value("context", json::object());
  file.version = TextOr(context, "version", "unknown");
  file.machine = TextOr(context, "cpu", "unknown");
  file.clock = TextOr(context, "clock", "");

  bool kindSeen = false;
  for (const json& item : document["entries"]) {
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
      NotResults(label, "an entry has no name");
    TResultEntry entry;
    entry.name = item["name"].get<std::string>();
    entry.failed = item.value("failed", false);
    TFigureKind kind;
    if (const auto perCall = item.find("time_per_call_ns"); perCall != item.end() && perCall->is_object()) {
      kind = TFigureKind::fkTimePerCall;
      entry.figure = perCall->value("median", 0.0);
      if (perCall->contains("interval_low") && perCall->contains("interval_high"))
        entry.interval = TInterval{perCall->value("interval_low", 0.0), perCall->value("interval_high", 0.0),
                                   perCall->value("interval_coverage", 0.0)};
    } else if (const auto total = item.find("total"); total != item.end() && total->is_number()) {
      kind = TFigureKind::fkScore;
      entry.figure = total->get<double>();
    } else if (entry.failed) {
      kind = file.kind;
    } else {
      NotResults(label, "entry " + entry.name + " has neither \"time_per_call_ns\" nor \"total\"");
    }
    if (kindSeen && kind != file.kind) NotResults(label, "it mixes repeated and single runs");
    file.kind = kind;
    kindSeen = kindSeen || !entry.failed;
    file.entries.push_back(std::move(entry));
  }
  return file;
}

}  // namespace quarvel::stats
