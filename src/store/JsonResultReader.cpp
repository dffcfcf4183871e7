#include "store/JsonResultReader.h"

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>
#include <tuple>

#include "platform/Sha256.h"
#include "sweep/SweepChartData.h"
#include "store/RunFacts.h"

namespace quarvel::store {
namespace {

using nlohmann::json;

[[noreturn]] void FailJson(const std::string& file, const std::string& why) {
  throw TImportError(file + ": " + why);
}

std::string RequiredText(const std::string& file, const json& object, const char* key, const char* where) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string())
    FailJson(file, std::string(where) + " has no text \"" + key + "\"");
  return found->get<std::string>();
}

std::string OptionalText(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Deeper than any result of this program nests (a sweep's interval inside
// its cell inside its entry inside the list inside the document).
constexpr int MAX_NESTING = 12;

// True when the text's arrays and objects nest deeper than Limit: read
// before the document is built, so that no deep text reaches the parser.
bool NestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (c == '\\')
        ++at;
      else if (c == '"')
        inString = false;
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

// A number member: nothing when it is absent or null; a refusal when it is
// there as anything but a number.
std::optional<double> JsonNumber(const std::string& file, const json& object, const char* key,
                                 const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  if (!found->is_number()) FailJson(file, where + ": \"" + key + "\" is " + found->type_name() + ", not a number");
  return found->get<double>();
}

bool JsonFlag(const std::string& file, const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end()) return false;
  if (!found->is_boolean()) FailJson(file, where + ": \"" + key + "\" is " + found->type_name() + ", not true or false");
  return found->get<bool>();
}

// A figure of a repeated run: its median and the interval around it.
void ReadTimedFigure(const std::string& file, const json& figure, const std::string& where, TImportedResult& result) {
  if (!figure.is_object()) FailJson(file, where + " is no JSON object");
  result.figure = JsonNumber(file, figure, "median", where);
  result.figureLow = JsonNumber(file, figure, "interval_low", where);
  result.figureHigh = JsonNumber(file, figure, "interval_high", where);
}

TImportedResult ValidationResult(const std::string& file, const json& item) {
  TImportedResult result;
  result.entry = RequiredText(file, item, "name", "an entry");
  result.alignmentDigit = OptionalText(item, "alignment_digit");
  result.verdict = RequiredText(file, item, "verdict", ("entry " + result.entry).c_str());
  result.failed = result.verdict == "Failed";
  return result;
}

TImportedResult BenchmarkResult(const std::string& file, const json& item) {
  TImportedResult result;
  result.entry = RequiredText(file, item, "name", "an entry");
  const std::string where = "entry " + result.entry;
  result.alignmentDigit = OptionalText(item, "alignment_digit");
  result.failed = JsonFlag(file, item, "failed", where);
  if (const auto perCall = item.find("time_per_call_ns"); perCall != item.end() && !perCall->is_null()) {
    result.figureKind = TFigureKind::TimePerCallNs;
    ReadTimedFigure(file, *perCall, where + ": \"time_per_call_ns\"", result);
    for (auto [key, score] : {std::pair{"sub_benchmark_1_ns", &result.score1}, {"sub_benchmark_2_ns", &result.score2}})
      if (const auto sub = item.find(key); sub != item.end() && !sub->is_null()) {
        if (!sub->is_object()) FailJson(file, where + ": \"" + key + "\" is no JSON object");
        *score = JsonNumber(file, *sub, "median", where + ": \"" + key + "\"");
      }
    if (const auto rounds = item.find("repetitions"); rounds != item.end() && !rounds->is_null()) {
      if (!rounds->is_number_integer()) FailJson(file, where + ": \"repetitions\" is not a whole number");
      result.rounds = rounds->get<std::int64_t>();
    }
  } else if (item.contains("total") || item.contains("score1")) {
    result.figureKind = TFigureKind::Score;
    result.figure = JsonNumber(file, item, "total", where);
    result.score1 = JsonNumber(file, item, "score1", where);
    result.score2 = JsonNumber(file, item, "score2", where);
  } else if (!result.failed && OptionalText(item, "note").empty()) {
    FailJson(file, "entry " + result.entry + " has neither \"time_per_call_ns\" nor \"total\"");
  }
  if (result.failed) result.figure.reset(), result.figureLow.reset(), result.figureHigh.reset();
  return result;
}

const json& RequiredMember(const std::string& file, const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end()) FailJson(file, where + " has no \"" + key + "\"");
  return *found;
}

TMedianInterval MedianInterval(const std::string& file, const json& object, const char* key, const std::string& where) {
  const json& figure = RequiredMember(file, object, key, where);
  TMedianInterval read;
  for (auto [member, value] : {std::pair{"median", &read.median}, std::pair{"interval_low", &read.low},
                               std::pair{"interval_high", &read.high}}) {
    const std::optional<double> number =
        figure.is_object() ? JsonNumber(file, figure, member, where + ": \"" + key + "\"") : std::nullopt;
    if (!number) FailJson(file, where + ": \"" + key + "\" has no number \"" + member + "\"");
    *value = *number;
  }
  return read;
}

std::optional<std::int64_t> OptionalCount(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

TSweepCell SweepCell(const std::string& file, const json& row, const std::string& where) {
  if (!row.is_object()) FailJson(file, where + " is no JSON object");
  TSweepCell cell;
  const json& size = RequiredMember(file, row, "size_bytes", where);
  if (!size.is_number_integer() || size.get<std::int64_t>() <= 0)
    FailJson(file, where + ": \"size_bytes\" is not a positive whole number");
  cell.sizeBytes = size.get<std::int64_t>();
  cell.kind = RequiredText(file, row, "kind", where.c_str());
  cell.state = RequiredText(file, row, "state", where.c_str());
  try {
    sweep::KindNamed(cell.kind);
    sweep::StateNamed(cell.state);
  } catch (const std::invalid_argument& error) {
    FailJson(file, where + ": " + error.what());
  }
  cell.gigabytesPerSecond = MedianInterval(file, row, "gigabytes_per_second", where);
  cell.nsPerCall = MedianInterval(file, row, "ns_per_call", where);
  if (const auto share = row.find("share_of_read_bandwidth"); share != row.end() && !share->is_null())
    cell.shareOfReadBandwidth = MedianInterval(file, row, "share_of_read_bandwidth", where);
  return cell;
}

TSweepContestantFigures SweepContestant(const std::string& file, const json& item, std::size_t position) {
  TSweepContestantFigures contestant;
  contestant.name = RequiredText(file, item, "name", ("entry " + std::to_string(position)).c_str());
  const std::string where = "entry " + std::to_string(position) + " (" + contestant.name + ")";
  contestant.role = RequiredText(file, item, "role", where.c_str());
  contestant.failure = OptionalText(item, "failure");
  const json& rows = RequiredMember(file, item, "rows", where);
  if (!rows.is_array()) FailJson(file, where + ": \"rows\" is not a list");
  std::set<std::tuple<std::int64_t, std::string, std::string>> seen;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    TSweepCell cell = SweepCell(file, rows[r], where + ", row " + std::to_string(r + 1));
    if (!seen.emplace(cell.sizeBytes, cell.kind, cell.state).second)
      FailJson(file, where + ", row " + std::to_string(r + 1) + ": a second row for " +
                         std::to_string(cell.sizeBytes) + " bytes, " + cell.kind + ", " + cell.state);
    contestant.cells.push_back(std::move(cell));
  }
  return contestant;
}

TSweepFigures SweepFigures(const std::string& file, const json& context, const json& entries) {
  TSweepFigures figures;
  const auto settings = context.find("sweep");
  if (settings == context.end() || !settings->is_object()) FailJson(file, "the context has no \"sweep\"");
  const std::optional<std::int64_t> repetitions = OptionalCount(*settings, "repetitions");
  if (!repetitions || *repetitions < 1) FailJson(file, "the context's \"sweep\" has no count \"repetitions\"");
  figures.repetitions = *repetitions;
  figures.coldBytes = OptionalCount(*settings, "cold_bytes");
  figures.lastLevelCacheBytes = OptionalCount(*settings, "last_level_cache_bytes");
  figures.readLoopLoads = OptionalText(*settings, "read_loop_loads");
  for (std::size_t e = 0; e < entries.size(); ++e) {
    if (!entries[e].is_object()) FailJson(file, "an entry is no JSON object");
    figures.contestants.push_back(SweepContestant(file, entries[e], e + 1));
  }
  return figures;
}

// What the context says of how sure a repeated run is.
void ReadNoise(const std::string& file, const json& context, TImportedRun& run) {
  run.noiseFloor = JsonNumber(file, context, "noise_floor", "the context");
  run.coreShared = JsonNumber(file, context, "core_shared", "the context");
  const auto warnings = context.find("noise_warnings");
  if (warnings == context.end() || warnings->is_null()) return;
  if (!warnings->is_array()) FailJson(file, "the context's \"noise_warnings\" is not a list");
  for (const json& warning : *warnings) {
    if (!warning.is_object()) FailJson(file, "a noise warning is no JSON object");
    run.noiseWarnings.push_back(RequiredText(file, warning, "message", "a noise warning"));
  }
}

}  // namespace

TImportedRun ReadJsonResult(const std::string& fileName, const std::string& text, const std::string& readerVersion) {
  if (NestsDeeperThan(text, MAX_NESTING))
    FailJson(fileName, "nests lists and objects deeper than " + std::to_string(MAX_NESTING) +
                           " levels; no result of quarvel-cli does");
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) FailJson(fileName, "not valid JSON");
  if (!document.is_object()) FailJson(fileName, "not a result of quarvel-cli (no JSON object)");
  const auto format = document.find("format_version");
  if (format == document.end() || !format->is_number())
    FailJson(fileName, "not a result of quarvel-cli (no \"format_version\")");
  if (!format->is_number_unsigned() || format->get<std::uint64_t>() < 1 ||
      format->get<std::uint64_t>() > static_cast<std::uint64_t>(JSON_FORMAT_VERSION))
    FailJson(fileName, "format_version " + format->dump() + " is not one this program reads (1 to " +
                           std::to_string(JSON_FORMAT_VERSION) + ")");
  const std::string kind = RequiredText(fileName, document, "kind", "the document");
  TImportedRun run;
  if (kind == "validation") {
    run.kind = TRunKind::Validation;
  } else if (kind == "benchmark") {
    run.kind = TRunKind::Benchmark;
  } else if (kind == "sweep") {
    run.kind = TRunKind::Sweep;
  } else {
    FailJson(fileName, "holds \"" + kind + "\" results; the store takes validation, benchmark and sweep results");
  }
  const auto context = document.find("context");
  if (context == document.end() || !context->is_object()) FailJson(fileName, "has no \"context\"");
  const auto entries = document.find("entries");
  if (entries == document.end() || !entries->is_array()) FailJson(fileName, "has no \"entries\" list");

  run.sourceFile = fileName;
  run.program = OptionalText(*context, "program");
  run.version = RequiredText(fileName, *context, "version", "the context");
  if (IsLaterVersion(run.version, readerVersion))
    FailJson(fileName, "written by version " + run.version + ", later than this program's " + readerVersion +
                       "; import it with that version or a later one");
  run.processorClass = RequiredText(fileName, *context, "processor_class", "the context");
  run.targetClass = OptionalText(*context, "target");
  if (run.targetClass.empty()) run.targetClass = TargetClassOf(run.processorClass);
  run.os = OptionalText(*context, "os");
  run.cpu = RequiredText(fileName, *context, "cpu", "the context");
  run.cpuExtensions = OptionalText(*context, "cpu_extensions");
  run.compilerSettings = OptionalText(*context, "compiler_settings");
  run.dateText = OptionalText(*context, "date_time");
  if (!run.dateText.empty()) run.runTime = run.dateText;
  if (run.kind == TRunKind::Benchmark) ReadNoise(fileName, *context, run);
  if (run.kind == TRunKind::Sweep) {
    run.sweep = SweepFigures(fileName, *context, *entries);
  } else {
    for (const json& item : *entries) {
      if (!item.is_object()) FailJson(fileName, "an entry is no JSON object");
      run.results.push_back(run.kind == TRunKind::Validation ? ValidationResult(fileName, item)
                                                             : BenchmarkResult(fileName, item));
    }
  }
  // The bytes as read: nothing of the document is written again to tell it.
  run.contentHash = platform::Sha256Hex(text);
  return run;
}

}  // namespace quarvel::store
