// Reading a result file of the terminal program's bench command. A file of
// repeated runs carries per entry "time_per_call_ns" with the median and
// its interval; a single run carries the scores, of which the total counts.
// The file comes from anywhere: every field is checked for its type, and a
// message names the file, the entry and the field.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/PrintableText.h"
#include "stats/ResultComparison.h"

namespace quarvel::stats {
namespace {

using nlohmann::json;

// A result file nests four levels; the bound keeps a hostile file from
// exhausting the stack of the code that walks the parsed document.
constexpr int MAX_NESTING = 64;
// Names in messages are cut to this many bytes.
constexpr std::size_t NAME_IN_MESSAGE = 60;

[[noreturn]] void NotResults(const std::string& label, const std::string& why) {
  throw std::runtime_error("\"" + label + "\" is not a result file of quarvel-cli bench: " + why);
}

std::string Shown(const std::string& text) { return platform::PrintableText(text, NAME_IN_MESSAGE); }

// True when brackets outside strings nest deeper than Limit.
bool NestsDeeperThan(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The fields of one object of the file, each checked for its type; Where
// names the object in messages ("entry 3 (PosEx_Vell_IA32_6_a)").
class TFields {
 public:
  TFields(const json& object, const std::string& label, std::string where)
      : object_(object), label_(label), where_(std::move(where)) {}

  const json* Find(const char* key) const {
    const auto found = object_.find(key);
    return found == object_.end() || found->is_null() ? nullptr : &*found;
  }
  std::optional<std::string> Text(const char* key) const {
    const json* value = Find(key);
    if (!value) return std::nullopt;
    if (!value->is_string()) Wrong(key, "a string");
    return value->get<std::string>();
  }
  std::optional<double> Figure(const char* key) const {
    const json* value = Find(key);
    if (!value) return std::nullopt;
    if (!value->is_number()) Wrong(key, "a number");
    const double figure = value->get<double>();
    if (!std::isfinite(figure) || figure < 0) Wrong(key, "a figure of zero or more");
    return figure;
  }
  bool Flag(const char* key) const {
    const json* value = Find(key);
    if (!value) return false;
    if (!value->is_boolean()) Wrong(key, "true or false");
    return value->get<bool>();
  }
  // A list of positive figures, or none.
  std::vector<double> Figures(const char* key) const {
    const json* value = Find(key);
    if (!value) return {};
    if (!value->is_array()) Wrong(key, "a list");
    std::vector<double> figures;
    for (const json& item : *value) {
      if (!item.is_number() || !std::isfinite(item.get<double>()) || !(item.get<double>() > 0))
        Wrong(key, "a list of figures above zero");
      figures.push_back(item.get<double>());
    }
    return figures;
  }
  TFields Object(const char* key) const {
    const json* value = Find(key);
    if (!value->is_object()) Wrong(key, "an object");
    return TFields(*value, label_, where_ + " \"" + key + "\"");
  }

  [[noreturn]] void Wrong(const char* key, const char* what) const {
    NotResults(label_, where_ + " field \"" + key + "\" is not " + what);
  }

 private:
  const json& object_;
  const std::string& label_;
  std::string where_;
};

std::string TextOr(const json& object, const char* key, const char* fallback) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

}  // namespace

TResultFile ResultFileFromJson(const std::string& label, const std::string& jsonText) {
  if (NestsDeeperThan(jsonText, MAX_NESTING))
    NotResults(label, "it nests deeper than " + std::to_string(MAX_NESTING) + " levels");
  const json document = json::parse(jsonText, nullptr, false);
  if (document.is_discarded()) NotResults(label, "it is not valid JSON");
  if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array())
    NotResults(label, "it has no \"entries\" list");
  if (const auto kind = document.find("kind"); kind != document.end() && *kind != "benchmark")
    NotResults(label, "it holds " + (kind->is_string() ? "\"" + Shown(kind->get<std::string>()) + "\"" : std::string("other")) +
                          " results, not benchmark results");
  TResultFile file;
  file.label = label;
  const auto context = document.find("context");
  const json& contextObject = context != document.end() && context->is_object() ? *context : json::object();
  file.version = TextOr(contextObject, "version", "unknown");
  file.machine = TextOr(contextObject, "cpu", "unknown");
  file.clock = TextOr(contextObject, "clock", "");
  file.reference = TextOr(contextObject, "reference", TextOr(contextObject, "baseline", "").c_str());
  if (const auto names = contextObject.find("reference_entries"); names != contextObject.end() && names->is_array())
    for (const json& name : *names)
      if (name.is_string()) file.referenceEntries.push_back(name.get<std::string>());
  std::sort(file.referenceEntries.begin(), file.referenceEntries.end());

  bool kindSeen = false;
  std::size_t number = 0;
  for (const json& item : document["entries"]) {
    ++number;
    if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
      NotResults(label, "an entry has no name (entry " + std::to_string(number) + ")");
    TResultEntry entry;
    entry.name = item["name"].get<std::string>();
    const TFields fields(item, label, "entry " + std::to_string(number) + " (" + Shown(entry.name) + ")");
    entry.failed = fields.Flag("failed");
    entry.librarySha256 = fields.Text("library_sha256").value_or("");
    entry.symbol = fields.Text("symbol").value_or("");
    TFigureKind kind = file.kind;
    bool hasFigure = true;
    if (fields.Find("time_per_call_ns")) {
      const TFields times = fields.Object("time_per_call_ns");
      kind = TFigureKind::TimePerCallNs;
      entry.figure = times.Figure("median").value_or(0);
      const std::optional<double> low = times.Figure("interval_low"), high = times.Figure("interval_high");
      if (low && high) entry.interval = TInterval{*low, *high, times.Figure("interval_coverage").value_or(0)};
      if (fields.Find("ratio_to_baseline")) {
        const TFields ratio = fields.Object("ratio_to_baseline");
        TPairedFigure paired;
        paired.median = ratio.Figure("median").value_or(0);
        paired.interval = TInterval{ratio.Figure("interval_low").value_or(0), ratio.Figure("interval_high").value_or(0),
                                    ratio.Figure("interval_coverage").value_or(0)};
        if (fields.Find("samples")) paired.rounds = fields.Object("samples").Figures("ratio");
        if (paired.median > 0) entry.paired = std::move(paired);
      }
    } else if (const std::optional<double> total = fields.Figure("total")) {
      kind = TFigureKind::Score;
      entry.figure = *total;
    } else {
      hasFigure = false;
    }
    if (!hasFigure && !entry.failed) {
      // A loaded candidate that declined to run, or one that got no figure
      // for a reason its note gives.
      const std::optional<std::string> note = fields.Text("note");
      if (!note) NotResults(label, "entry " + Shown(entry.name) + " has neither \"time_per_call_ns\" nor \"total\"");
      entry.skipped = *note;
    }
    if (hasFigure) {
      if (kindSeen && kind != file.kind) NotResults(label, "it mixes repeated and single runs");
      file.kind = kind;
      kindSeen = kindSeen || !entry.failed;
    }
    file.entries.push_back(std::move(entry));
  }
  return file;
}

}  // namespace quarvel::stats
