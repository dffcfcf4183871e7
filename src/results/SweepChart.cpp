/*
 * Picks the figures of one pattern kind and one text state out of a sweep document and shapes them
 * into chart lines. ReadSweepChart reads the whole document first, then filters the cells of each
 * entry, sorts the points by size and puts the ceiling lines in front. The two tests before it
 * only classify contents and report by their result, not by an error.
 */
#include "results/SweepChart.h"

#include <algorithm>

#include "results/ResultDocument.h"
#include "results/SweepDocument.h"

namespace quarvel::results {
namespace {

const TReader CHART{"quarvel --chart", "a benchmark report or a size sweep's results", {TDocumentKind::Sweep}};

}  // namespace

bool IsResultDocument(std::string_view contents) {
  try {
    // The file name is empty because the message is dropped with the error.
    return IsFramed(ParseJson({}, contents));
  } catch (const TDocumentError&) {
    return false;  // report lines, or JSON the chart's reader of report lines refuses
  }
}

// Checks syntax alone: JSON nested too deep for ParseJson still counts.
bool IsJson(std::string_view contents) { return TReadJson::accept(contents); }

sweep::TSweepChartData ReadSweepChart(const std::string& file, std::string_view contents, sweep::TPatternKind kind,
                                      sweep::TTextState state) {
  const TSweepDocument document = ReadSweepDocument(ReadDocument(file, contents, CHART));
  sweep::TSweepChartData data{kind, state, {}};
  for (const TSweepEntry& entry : document.entries) {
    // A loaded candidate is named with its library's file, unless its name
    // already carries it (two candidates that share a symbol).
    const bool namesLibrary = entry.library && entry.name.find(*entry.library) == std::string::npos;
    sweep::TSweepLine line{namesLibrary ? entry.name + " (" + *entry.library + ")" : entry.name,
                           entry.role == "read_bandwidth", {}};
    for (const TSweepCell& cell : entry.rows) {
      // Kind and state are compared as words, so an unknown word in the file matches nothing and
      // its cell is skipped.
      if (cell.kind != sweep::KindName(kind) || cell.state != sweep::StateName(state)) continue;
      line.points.push_back({static_cast<std::size_t>(cell.sizeBytes), cell.gigabytesPerSecond.median,
                             cell.gigabytesPerSecond.intervalLow, cell.gigabytesPerSecond.intervalHigh});
    }
    std::sort(line.points.begin(), line.points.end(),
              [](const sweep::TSweepPoint& a, const sweep::TSweepPoint& b) { return a.sizeBytes < b.sizeBytes; });
    // A contestant without a matching cell gets no line, which lets the check below detect an
    // empty chart.
    if (line.points.empty()) continue;
    data.lines.push_back(std::move(line));
  }
  // Stable, so the file's order survives within the ceiling lines and within the others.
  std::stable_partition(data.lines.begin(), data.lines.end(), [](const sweep::TSweepLine& line) { return line.ceiling; });
  if (data.lines.empty())
    throw sweep::SweepChartInputError("no figures for " + sweep::KindName(kind) + " texts in the " +
                                      sweep::StateName(state) + " state");
  return data;
}

}  // namespace quarvel::results
