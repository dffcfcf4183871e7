/*
 * Turns the text of one JSON result into one TImportedRun, or throws TImportError. ReadJsonResult
 * parses the text and requires a context object, then branches on the kind of document: helpers
 * copy validation, benchmark or sweep entries into the store's own structs. After that it copies
 * the machine's facts from the context and hashes the text. The run is a local that is returned at
 * the very end, so a failure at any step leaves the caller with no half-filled run.
 */
#include "store/JsonResultReader.h"

#include <set>
#include <stdexcept>
#include <tuple>

#include "platform/Sha256.h"
#include "results/BenchDocument.h"
#include "results/ResultDocument.h"
#include "results/SweepDocument.h"
#include "results/ValidationDocument.h"
#include "store/RunFacts.h"
#include "sweep/SweepChartData.h"

namespace quarvel::store {
namespace {

const results::TReader STORE{"the store", "validation, bench and sweep results",
                             {results::TDocumentKind::Validation, results::TDocumentKind::Benchmark,
                              results::TDocumentKind::Sweep}};

// Since this cannot return, callers go on to use what they have just tested, as SweepFigures does
// when it dereferences the settings.
[[noreturn]] void FailJson(const std::string& file, const std::string& why) {
  throw TImportError(file + ": " + why);
}

// Empty text counts as missing. The result is the caller's own string by reference, so it lives
// only as long as that string does.
const std::string& RequiredText(const std::string& file, const std::string& text, const char* key,
                                const char* where) {
  if (text.empty()) FailJson(file, std::string(where) + " has no text \"" + key + "\"");
  return text;
}

TImportedResult ValidationResult(const results::TValidationEntry& entry) {
  TImportedResult result;
  result.entry = entry.name;
  result.alignmentDigit = entry.alignmentDigit;
  result.verdict = entry.verdict;
  // Only the exact word "Failed" sets the flag; any other verdict text is kept but counts as not
  // failed.
  result.failed = result.verdict == "Failed";
  return result;
}

TImportedResult SingleResult(const std::string& file, const results::TSingleBenchEntry& entry) {
  TImportedResult result;
  result.entry = entry.name;
  result.alignmentDigit = entry.alignmentDigit;
  result.failed = entry.failed;
  result.figureKind = TFigureKind::Score;
  result.figure = entry.total;
  result.score1 = entry.score1;
  result.score2 = entry.score2;
  // An entry without a total and a first score is accepted only if it failed or carries a note.
  // One with just a note comes through with no figure.
  if (!entry.total && !entry.score1 && !entry.failed && !entry.note)
    FailJson(file, "entry " + result.entry + " has neither \"time_per_call_ns\" nor \"total\"");
  if (result.failed) result.figure.reset();
  return result;
}

TImportedResult RepeatedResult(const std::string& file, const results::TRepeatedBenchEntry& entry) {
  TImportedResult result;
  result.entry = entry.name;
  result.alignmentDigit = entry.alignmentDigit;
  result.failed = entry.failed;
  // The kind of figure is set only along with a median, so an entry that merely failed or carries
  // a note has neither. The two sub-benchmarks and the repetitions are optional and stay empty
  // when absent.
  if (entry.timePerCallNs) {
    result.figureKind = TFigureKind::TimePerCallNs;
    result.figure = entry.timePerCallNs->median;
    result.figureLow = entry.timePerCallNs->intervalLow;
    result.figureHigh = entry.timePerCallNs->intervalHigh;
    if (entry.subBenchmark1Ns) result.score1 = entry.subBenchmark1Ns->median;
    if (entry.subBenchmark2Ns) result.score2 = entry.subBenchmark2Ns->median;
    if (entry.repetitions) result.rounds = static_cast<std::int64_t>(*entry.repetitions);
  } else if (!result.failed && !entry.note) {
    FailJson(file, "entry " + result.entry + " has neither \"time_per_call_ns\" nor \"total\"");
  }
  // The commas keep all three resets under the one condition, so a failed entry keeps neither its
  // median nor a stray interval around it.
  if (result.failed) result.figure.reset(), result.figureLow.reset(), result.figureHigh.reset();
  return result;
}

// Takes any figures type with these three members. The braces fill TMedianInterval by position, so
// its fields must stay in the order median, low, high.
template <class TFigures>
TMedianInterval MedianInterval(const TFigures& figures) {
  return {figures.median, figures.intervalLow, figures.intervalHigh};
}

TSweepCell SweepCell(const std::string& file, const results::TSweepCell& read, const std::string& where) {
  TSweepCell cell;
  if (read.sizeBytes <= 0) FailJson(file, where + ": \"size_bytes\" is not a positive whole number");
  cell.sizeBytes = read.sizeBytes;
  cell.kind = read.kind;
  cell.state = read.state;
  // Both lookups are called only for the exception they raise on an unknown name; their results
  // are dropped. The catch adds the entry and row to the message.
  try {
    sweep::KindNamed(cell.kind);
    sweep::StateNamed(cell.state);
  } catch (const std::invalid_argument& error) {
    FailJson(file, where + ": " + error.what());
  }
  cell.gigabytesPerSecond = MedianInterval(read.gigabytesPerSecond);
  cell.nsPerCall = MedianInterval(read.nsPerCall);
  if (read.shareOfReadBandwidth) cell.shareOfReadBandwidth = MedianInterval(*read.shareOfReadBandwidth);
  return cell;
}

// Position counts from 1 and serves only the messages: the first entry is told as "entry 1
// (name)", its first row as "row 1".
TSweepContestantFigures SweepContestant(const std::string& file, const results::TSweepEntry& entry,
                                        std::size_t position) {
  TSweepContestantFigures contestant;
  contestant.name = entry.name;
  contestant.role = entry.role;
  contestant.failure = entry.failure.value_or("");
  const std::string where = "entry " + std::to_string(position) + " (" + contestant.name + ")";
  RequiredText(file, contestant.role, "role", where.c_str());
  // Size, kind and state together identify a cell. A second row for 4096 bytes, at_end, warm is
  // refused, while the same size and kind in state cold is a cell of its own.
  std::set<std::tuple<std::int64_t, std::string, std::string>> seen;
  for (std::size_t r = 0; r < entry.rows.size(); ++r) {
    TSweepCell cell = SweepCell(file, entry.rows[r], where + ", row " + std::to_string(r + 1));
    if (!seen.emplace(cell.sizeBytes, cell.kind, cell.state).second)
      FailJson(file, where + ", row " + std::to_string(r + 1) + ": a second row for " +
                         std::to_string(cell.sizeBytes) + " bytes, " + cell.kind + ", " + cell.state);
    contestant.cells.push_back(std::move(cell));
  }
  return contestant;
}

// A sweep cannot be imported without its settings or with fewer than one repetition. The cold size
// and the cache size may be missing and then stay empty.
TSweepFigures SweepFigures(const std::string& file, const results::TSweepDocument& document) {
  TSweepFigures figures;
  if (!document.settings) FailJson(file, "the context has no \"sweep\"");
  const results::TSweepSettings& settings = *document.settings;
  if (settings.repetitions < 1) FailJson(file, "the context's \"sweep\" has no count \"repetitions\"");
  figures.repetitions = settings.repetitions;
  if (settings.coldBytes) figures.coldBytes = static_cast<std::int64_t>(*settings.coldBytes);
  if (settings.lastLevelCacheBytes) figures.lastLevelCacheBytes = static_cast<std::int64_t>(*settings.lastLevelCacheBytes);
  figures.readLoopLoads = settings.readLoopLoads;
  for (std::size_t e = 0; e < document.entries.size(); ++e)
    figures.contestants.push_back(SweepContestant(file, document.entries[e], e + 1));
  return figures;
}

}  // namespace

TImportedRun ReadJsonResult(const std::string& fileName, const std::string& text, const std::string& readerVersion) {
  TImportedRun run;
  // Declared outside the try block because the context is still needed after it.
  results::TDocument document;
  results::TMachineContext context;
  try {
    document = results::ReadDocument(fileName, text, STORE);
    if (!document.Member(results::CONTEXT_KEY).is_object()) FailJson(fileName, "has no \"context\"");
    context = results::ReadContext<results::TMachineContext>(document);
    switch (document.kind) {
      case results::TDocumentKind::Validation:
        run.kind = TRunKind::Validation;
        for (const results::TValidationEntry& entry : results::ReadEntries<results::TValidationEntry>(document))
          run.results.push_back(ValidationResult(entry));
        break;
      case results::TDocumentKind::Sweep:
        run.kind = TRunKind::Sweep;
        run.sweep = SweepFigures(fileName, results::ReadSweepDocument(document));
        break;
      // STORE lists three kinds and two are handled above, so this branch takes the benchmarks.
      // Single entries come first in the results, repeated ones after them.
      default: {
        run.kind = TRunKind::Benchmark;
        const results::TBenchDocument bench = results::ReadBenchDocument(document);
        for (const results::TSingleBenchEntry& entry : bench.single)
          run.results.push_back(SingleResult(fileName, entry));
        for (const results::TRepeatedBenchEntry& entry : bench.rounds)
          run.results.push_back(RepeatedResult(fileName, entry));
        // What the context says of how sure a repeated run is.
        const auto repeated = results::ReadContext<results::TRepeatedContext>(document);
        run.noiseFloor = repeated.noiseFloor;
        run.coreShared = repeated.coreShared;
        for (const results::TNoiseWarning& warning : results::ReadContext<results::TBenchContext>(document).noiseWarnings)
          run.noiseWarnings.push_back(warning.message);
      }
    }
  } catch (const results::TDocumentError& error) {
    throw TImportError(error.what());
  }

  run.sourceFile = fileName;
  run.program = context.program;
  run.version = RequiredText(fileName, context.version, "version", "the context");
  // Tested after the entries were converted, so a malformed entry is reported before a version
  // that is too new.
  if (IsLaterVersion(run.version, readerVersion))
    FailJson(fileName, "written by version " + run.version + ", later than this program's " + readerVersion +
                       "; import it with that version or a later one");
  run.processorClass = RequiredText(fileName, context.processorClass, "processor_class", "the context");
  run.targetClass = context.target;
  // A target named in the context wins. Otherwise it is derived from the processor class, which
  // must therefore be set first.
  if (run.targetClass.empty()) run.targetClass = TargetClassOf(run.processorClass);
  run.os = context.os;
  run.cpu = RequiredText(fileName, context.cpu, "cpu", "the context");
  run.cpuExtensions = context.cpuExtensions;
  run.compilerSettings = context.compilerSettings;
  run.dateText = context.dateTime;
  // The date is passed on as written, without parsing; an empty one leaves runTime without a
  // value.
  if (!run.dateText.empty()) run.runTime = run.dateText;
  // The bytes as read: nothing of the document is written again to tell it.
  run.contentHash = platform::Sha256Hex(text);
  return run;
}

}  // namespace quarvel::store
