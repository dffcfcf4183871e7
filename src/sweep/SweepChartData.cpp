#include "sweep/SweepChartData.h"

#include <algorithm>
#include <iterator>

#include <nlohmann/json.hpp>

namespace quarvel::sweep {
namespace {

using nlohmann::json;

json Parse(std::string_view contents) { return json::parse(contents, nullptr, false); }

const json& Member(const json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name))
    throw SweepChartInputError(where + " has no \"" + name + "\"");
  return object.at(name);
}

double Number(const json& object, const char* name, const std::string& where) {
  const json& value = Member(object, name, where);
  if (!value.is_number()) throw SweepChartInputError(where + ": \"" + name + "\" is not a number");
  return value.get<double>();
}

}  // namespace

bool IsSweepResults(std::string_view contents) {
  const json document = Parse(contents);
  return document.is_object() && document.contains("kind") && document["kind"] == "sweep";
}

std::optional<std::string> JsonDocumentKind(std::string_view contents) {
  const json document = Parse(contents);
  if (document.is_discarded()) return std::nullopt;
  return document.is_object() && document.contains("kind") && document["kind"].is_string()
             ? document["kind"].get<std::string>()
             : std::string{};
}

TSweepChartData ReadSweepChart(std::string_view contents, TPatternKind kind, TTextState state) {
  const json document = Parse(contents);
  if (document.is_discarded()) throw SweepChartInputError("not a JSON document");
  if (!IsSweepResults(contents)) throw SweepChartInputError("not the results of a size sweep (kind \"sweep\")");
  const json& entries = Member(document, "entries", "the document");
  if (!entries.is_array()) throw SweepChartInputError("\"entries\" is not a list");
  TSweepChartData data{kind, state, {}};
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const json& entry = entries[e];
    const std::string where = "entry " + std::to_string(e + 1);
    const json& name = Member(entry, "name", where);
    const json& rows = Member(entry, "rows", where);
    if (!name.is_string() || !rows.is_array()) throw SweepChartInputError(where + " has no name or no rows");
    TSweepLine line{name.get<std::string>(), entry.value("role", "") == "read_bandwidth", {}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const json& row = rows[r];
      const std::string at = where + ", row " + std::to_string(r + 1);
      if (Member(row, "kind", at) != KindName(kind) || Member(row, "state", at) != StateName(state)) continue;
      const json& rate = Member(row, "gigabytes_per_second", at);
      line.points.push_back({static_cast<std::size_t>(Number(row, "size_bytes", at)), Number(rate, "median", at),
                             Number(rate, "interval_low", at), Number(rate, "interval_high", at)});
    }
    std::sort(line.points.begin(), line.points.end(),
              [](const TSweepPoint& a, const TSweepPoint& b) { return a.sizeBytes < b.sizeBytes; });
    if (line.points.empty()) continue;
    data.lines.push_back(std::move(line));
  }
  std::stable_partition(data.lines.begin(), data.lines.end(), [](const TSweepLine& line) { return line.ceiling; });
  if (data.lines.empty())
    throw SweepChartInputError("no figures for " + KindName(kind) + " texts in the " + StateName(state) + " state");
  return data;
}

TPatternKind KindNamed(const std::string& name) {
  for (TPatternKind kind : PATTERN_KINDS)
    if (KindName(kind) == name) return kind;
  throw std::invalid_argument("unknown pattern kind \"" + name + "\" (first_absent, from_text or at_end)");
}

TTextState StateNamed(const std::string& name) {
  for (TTextState state : TEXT_STATES)
    if (StateName(state) == name) return state;
  throw std::invalid_argument("unknown state \"" + name + "\" (warm, cold or untrained)");
}

}  // namespace quarvel::sweep
