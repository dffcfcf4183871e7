#include "stats/ResultComparison.h"

#include <cmath>
#include <map>
#include <set>

namespace quarvel::stats {
namespace {

// Lists at most this many names in a note, then says how many more.
constexpr std::size_t NAMES_IN_NOTE = 5;

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < NAMES_IN_NOTE; ++i) list += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > NAMES_IN_NOTE) list += " and " + std::to_string(names.size() - NAMES_IN_NOTE) + " more";
  return list;
}

std::string EntryCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

const char* KindText(TFigureKind kind) {
  return kind == TFigureKind::fkTimePerCall ? "time per call of repeated runs" : "the single-run score";
}

std::map<std::string, const TResultEntry*> ByName(const TResultFile& file) {
  std::map<std::string, const TResultEntry*> byName;
  for (const TResultEntry& entry : file.entries) byName.emplace(entry.name, &entry);
  return byName;
}

std::optional<TInterval> RatioInterval(const TResultEntry& entry, const TResultEntry& base) {
  if (!entry.interval || !base.interval || base.interval->low <= 0 || base.interval->high <= 0) return std::nullopt;
  // The widest ratio the two intervals allow; its coverage is at least the
  // product of theirs, as the two runs are independent.
  return TInterval{entry.interval->low / base.interval->high, entry.interval->high / base.interval->low,
                   entry.interval->coverage * base.interval->coverage};
}

void NoteDifferences(const TResultFile& base, const TResultFile& file, TComparison& comparison) {
  if (file.version != base.version)
    comparison.notes.push_back(file.label + " was written by program version " + file.version + ", " + base.label +
                               " by " + base.version + ": the figures may differ for reasons other than the machine");
  if (!file.clock.empty() && !base.clock.empty() && file.clock != base.clock)
    comparison.notes.push_back(file.label + " was timed by the " + file.clock + " clock, " + base.label + " by the " +
                               base.clock + " clock");
  if (file.kind != base.kind)
    comparison.notes.push_back(file.label + " holds " + KindText(file.kind) + ", " + base.label + " " +
                               KindText(base.kind) + ": no ratios between them");
}

}  // namespace

TComparison CompareResults(std::vector<TResultFile> files) {
  TComparison comparison;
  comparison.files = std::move(files);
  if (comparison.files.empty()) return comparison;
  const TResultFile& base = comparison.files.front();
  std::vector<std::map<std::string, const TResultEntry*>> byName;
  for (const TResultFile& file : comparison.files) byName.push_back(ByName(file));

  // Rows: the first file's entries, then each later file's new ones.
  std::set<std::string> named;
  for (const TResultFile& file : comparison.files)
    for (const TResultEntry& entry : file.entries)
      if (named.insert(entry.name).second) comparison.rows.push_back({entry.name, {}});

  for (std::size_t f = 1; f < comparison.files.size(); ++f) NoteDifferences(base, comparison.files[f], comparison);

  std::vector<std::vector<double>> logRatios(comparison.files.size()), logLows(comparison.files.size()),
      logHighs(comparison.files.size());
  std::vector<std::vector<std::string>> missing(comparison.files.size()), extra(comparison.files.size()),
      failed(comparison.files.size());
  for (TComparedRow& row : comparison.rows) {
    const auto baseEntry = byName[0].find(row.name);
    const TResultEntry* baseFigure =
        baseEntry != byName[0].end() && !baseEntry->second->failed ? baseEntry->second : nullptr;
    for (std::size_t f = 0; f < comparison.files.size(); ++f) {
      const auto found = byName[f].find(row.name);
      if (found == byName[f].end()) {
        if (baseEntry != byName[0].end()) missing[f].push_back(row.name);
        row.cells.emplace_back();
        continue;
      }
      if (f > 0 && baseEntry == byName[0].end()) extra[f].push_back(row.name);
      const TResultEntry& entry = *found->second;
      if (entry.failed) {
        failed[f].push_back(row.name);
        row.cells.emplace_back();
        continue;
      }
      TComparedCell cell{entry.figure, entry.interval, std::nullopt, std::nullopt};
      const bool comparable = comparison.files[f].kind == base.kind;
      if (baseFigure != nullptr && comparable && baseFigure->figure > 0 && entry.figure > 0) {
        cell.ratio = entry.figure / baseFigure->figure;
        cell.ratioInterval = RatioInterval(entry, *baseFigure);
        logRatios[f].push_back(std::log(*cell.ratio));
        if (cell.ratioInterval) {
          logLows[f].push_back(std::log(cell.ratioInterval->low));
          logHighs[f].push_back(std::log(cell.ratioInterval->high));
        }
      }
      row.cells.push_back(cell);
    }
  }

  const auto geometricMean = [](const std::vector<double>& logs) {
    double sum = 0;
    for (double value : logs) sum += value;
    return std::exp(sum / static_cast<double>(logs.size()));
  };
  for (std::size_t f = 0; f < comparison.files.size(); ++f) {
    TSummaryCell cell;
    cell.entries = logRatios[f].size();
    if (!logRatios[f].empty()) cell.ratio = geometricMean(logRatios[f]);
    // Only when every ratio had an interval, so that the ends describe the same entries.
    if (!logLows[f].empty() && logLows[f].size() == logRatios[f].size())
      cell.ratioInterval = TInterval{geometricMean(logLows[f]), geometricMean(logHighs[f]), 0};
    comparison.summary.push_back(cell);
    const std::string& label = comparison.files[f].label;
    if (!missing[f].empty())
      comparison.notes.push_back(label + " lacks " + EntryCount(missing[f].size()) + " of " + base.label + ": " +
                                 NameList(missing[f]));
    if (f > 0 && !extra[f].empty())
      comparison.notes.push_back(label + " has " + EntryCount(extra[f].size()) + " that " + base.label +
                                 " lacks (no ratio): " + NameList(extra[f]));
    if (!failed[f].empty())
      comparison.notes.push_back(label + ": the benchmark failed for " + EntryCount(failed[f].size()) + ": " +
                                 NameList(failed[f]));
  }
  return comparison;
}

}  // namespace quarvel::stats
