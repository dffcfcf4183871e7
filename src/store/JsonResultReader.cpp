#include "store/JsonResultReader.h"

#include <nlohmann/json.hpp>

#include "store/ContentHash.h"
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

std::optional<double> JsonNumber(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  return found->get<double>();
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
  result.alignmentDigit = OptionalText(item, "alignment_digit");
  result.failed = item.value("failed", false);
  if (const auto perCall = item.find("time_per_call_ns"); perCall != item.end() && perCall->is_object()) {
    result.figureKind = TFigureKind::TimePerCallNs;
    result.figure = JsonNumber(*perCall, "median");
    if (const auto sub1 = item.find("sub_benchmark_1_ns"); sub1 != item.end() && sub1->is_object())
      result.score1 = JsonNumber(*sub1, "median");
    if (const auto sub2 = item.find("sub_benchmark_2_ns"); sub2 != item.end() && sub2->is_object())
      result.score2 = JsonNumber(*sub2, "median");
  } else if (item.contains("total") || item.contains("score1")) {
    result.figureKind = TFigureKind::Score;
    result.figure = JsonNumber(item, "total");
    result.score1 = JsonNumber(item, "score1");
    result.score2 = JsonNumber(item, "score2");
  } else if (!result.failed && OptionalText(item, "note").empty()) {
    FailJson(file, "entry " + result.entry + " has neither \"time_per_call_ns\" nor \"total\"");
  }
  if (result.failed) result.figure.reset();
  return result;
}

}  // namespace

TImportedRun ReadJsonResult(const std::string& fileName, const std::string& text, const std::string& readerVersion) {
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded()) FailJson(fileName, "not valid JSON");
  if (!document.is_object()) FailJson(fileName, "not a result of quarvel-cli (no JSON object)");
  const auto format = document.find("format_version");
  if (format == document.end() || !format->is_number_integer())
    FailJson(fileName, "not a result of quarvel-cli (no \"format_version\")");
  if (format->get<int>() > JSON_FORMAT_VERSION)
    FailJson(fileName, "format_version " + format->dump() + " is later than this program reads (" +
                       std::to_string(JSON_FORMAT_VERSION) + ")");
  const std::string kind = RequiredText(fileName, document, "kind", "the document");
  TImportedRun run;
  if (kind == "validation") {
    run.kind = TRunKind::Validation;
  } else if (kind == "benchmark") {
    run.kind = TRunKind::Benchmark;
  } else {
    FailJson(fileName, "holds \"" + kind + "\" results; the store takes validation and benchmark results");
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
  for (const json& item : *entries) {
    if (!item.is_object()) FailJson(fileName, "an entry is no JSON object");
    run.results.push_back(run.kind == TRunKind::Validation ? ValidationResult(fileName, item)
                                                           : BenchmarkResult(fileName, item));
  }
  // The same document however it is indented.
  run.contentHash = Sha256Hex(document.dump());
  return run;
}

}  // namespace quarvel::store
