#include "results/ComparedFile.h"

#include <algorithm>

#include "results/BenchDocument.h"
#include "results/ResultDocument.h"

namespace quarvel::results {
namespace {

const TReader COMPARE{"compare", "bench results", {TDocumentKind::Benchmark}};

// A figure is a time or a score: never below zero.
double Figure(double value, const TPlace& place) {
  if (!(value >= 0)) place.Wrong("is not a figure of zero or more");
  return value;
}

// An entry without a figure that did not fail was skipped, and says why.
std::optional<std::string> Skipped(const std::optional<std::string>& note, const TPlace& place,
                                   const char* figures) {
  if (!note) place.Wrong(std::string("has neither ") + figures);
  return note;
}

constexpr char NEITHER_FIGURE[] = "\"time_per_call_ns\" nor \"total\"";

stats::TResultEntry EntryOf(const std::string& name, bool failed, const TCodeFields& code) {
  stats::TResultEntry entry;
  entry.name = name;
  entry.failed = failed;
  entry.librarySha256 = code.librarySha256.value_or("");
  entry.symbol = code.symbol.value_or("");
  return entry;
}

// The entry's ratio to the run's reference timed in the same rounds.
std::optional<stats::TPairedFigure> PairedFigure(const TRepeatedBenchEntry& read, const TPlace& place) {
  if (!read.ratioToBaseline) return std::nullopt;
  const TPlace ratio = place.In("ratio_to_baseline");
  stats::TPairedFigure paired;
  paired.median = Figure(read.ratioToBaseline->median, ratio.In("median"));
  paired.interval = stats::TInterval{Figure(read.ratioToBaseline->intervalLow, ratio.In("interval_low")),
                                     Figure(read.ratioToBaseline->intervalHigh, ratio.In("interval_high")),
                                     read.ratioToBaseline->intervalCoverage};
  if (read.samples) {
    for (const double round : read.samples->ratio)
      if (!(round > 0)) place.In("samples").In("ratio").Wrong("is not a list of figures above zero");
    paired.rounds = read.samples->ratio;
    if (read.samples->blocks) {
      std::size_t rounds = 0;
      for (const std::size_t block : *read.samples->blocks) rounds += block;
      if (rounds != paired.rounds.size() || std::count(read.samples->blocks->begin(), read.samples->blocks->end(), 0) > 0)
        place.In("samples").In("blocks").Wrong("does not split the rounds of \"ratio\" into blocks");
      paired.blocks = *read.samples->blocks;
    }
  }
  if (!(paired.median > 0)) return std::nullopt;
  return paired;
}

stats::TResultEntry RepeatedEntry(const TRepeatedBenchEntry& read, const TPlace& place) {
  stats::TResultEntry entry = EntryOf(read.name, read.failed, read.code);
  if (const TLeftOut<TTimeFigures>& times = read.timePerCallNs) {
    const TPlace figures = place.In("time_per_call_ns");
    entry.figure = Figure(times->median, figures.In("median"));
    entry.interval = stats::TInterval{Figure(times->intervalLow, figures.In("interval_low")),
                                      Figure(times->intervalHigh, figures.In("interval_high")),
                                      times->intervalCoverage};
    entry.paired = PairedFigure(read, place);
  } else if (!read.failed) {
    entry.skipped = Skipped(read.note, place, NEITHER_FIGURE);
  }
  return entry;
}

stats::TResultEntry SingleEntry(const TSingleBenchEntry& read, const TPlace& place) {
  stats::TResultEntry entry = EntryOf(read.name, read.failed, read.code);
  if (read.total)
    entry.figure = Figure(*read.total, place.In("total"));
  else if (!read.failed)
    entry.skipped = Skipped(read.note, place, NEITHER_FIGURE);
  return entry;
}

}  // namespace

stats::TResultFile ComparedFile(const std::string& label, std::string_view text) {
  const TDocument document = ReadDocument(label, text, COMPARE);
  const TBenchDocument bench = ReadBenchDocument(document);
  stats::TResultFile file;
  file.label = label;
  file.version = bench.machine.version.empty() ? "unknown" : bench.machine.version;
  file.machine = bench.machine.cpu.empty() ? "unknown" : bench.machine.cpu;
  file.clock = bench.repeated.clock;
  file.reference = bench.repeated.reference.empty() ? bench.repeated.baseline : bench.repeated.reference;
  file.referenceEntries = bench.repeated.referenceEntries;
  std::sort(file.referenceEntries.begin(), file.referenceEntries.end());
  const TReadJson& entries = document.Member(ENTRIES_KEY);
  bool scored = false;
  for (std::size_t i = 0; i < bench.rounds.size(); ++i)
    file.entries.push_back(RepeatedEntry(bench.rounds[i], EntryPlace(document, i + 1, entries[i])));
  for (std::size_t i = 0; i < bench.single.size(); ++i) {
    file.entries.push_back(SingleEntry(bench.single[i], EntryPlace(document, i + 1, entries[i])));
    scored = scored || bench.single[i].total.has_value();
  }
  if (scored) file.kind = stats::TFigureKind::Score;
  return file;
}

}  // namespace quarvel::results
