/*
 * Matches the entries of several result files by name or by code and works out, for every matching
 * pair of figures, a ratio to the first file with an interval where one can be had. CompareResults
 * drives it: it builds the rows, settles per file which figure the ratios come from, fills the
 * cells and then averages their logarithms into the summary. Paired figures go through
 * RatioOfBlockedRuns, RatioOfRuns or plain interval division, in that order of preference. The
 * helpers share the TComparison under construction and append their notes to it, so the order of
 * the calls is the order of the notes.
 */
#include "stats/ResultComparison.h"

#include "platform/PrintableText.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "stats/BlockInterval.h"

namespace quarvel::stats {
namespace {

// Lists at most this many names in a note, then says how many more.
constexpr std::size_t NAMES_IN_NOTE = 5;
// Each name in a note is cut to this many bytes.
constexpr std::size_t NAME_IN_NOTE = 60;

// An empty list gives an empty string. Seven names give the first five, then " and 2 more".
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < NAMES_IN_NOTE; ++i)
    list += (i == 0 ? "" : ", ") + platform::PrintableText(names[i], NAME_IN_NOTE);
  if (names.size() > NAMES_IN_NOTE) list += " and " + std::to_string(names.size() - NAMES_IN_NOTE) + " more";
  return list;
}

std::string EntryCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

const char* KindText(TFigureKind kind) {
  return kind == TFigureKind::TimePerCallNs ? "time per call of repeated runs" : "the single-run score";
}

// Built-in entries are the same code under the same name; a loaded
// candidate is its library's contents and its symbol, whatever it was named.
std::string MatchKey(const TResultEntry& entry) {
  // The two prefixes keep the key spaces apart, so an entry's name can never match a library's
  // hash. CompareResults tests for "code\n" and skips its five characters to reach the hash;
  // change them together.
  if (entry.librarySha256.empty()) return "name\n" + entry.name;
  return "code\n" + entry.librarySha256 + "\n" + entry.symbol;
}

// The digits of a hash that tell two libraries apart in a row name.
constexpr std::size_t SHORT_HASH = 12;

// The pointers lead into file.entries, so that vector must outlive the map and stay unchanged.
// emplace keeps the first of two entries with one key; a later duplicate is ignored, as it is when
// CompareResults builds the rows.
std::map<std::string, const TResultEntry*> ByKey(const TResultFile& file) {
  std::map<std::string, const TResultEntry*> byKey;
  for (const TResultEntry& entry : file.entries) byKey.emplace(MatchKey(entry), &entry);
  return byKey;
}

// Both ends of the base serve as divisors, hence the check that they lie above zero. An entry at
// 90 to 110 over a base at 100 to 120 gives 90 / 120 = 0.75 to 110 / 100 = 1.1; two coverages of
// 0.95 give 0.9025.
std::optional<TInterval> RatioInterval(const TResultEntry& entry, const TResultEntry& base) {
  if (!entry.interval || !base.interval || base.interval->low <= 0 || base.interval->high <= 0) return std::nullopt;
  // The widest ratio the two intervals allow; its coverage is at least the
  // product of theirs, as the two runs are independent.
  return TInterval{entry.interval->low / base.interval->high, entry.interval->high / base.interval->low,
                   entry.interval->coverage * base.interval->coverage};
}

// One entry with a paired figure is enough, so PairedRatio still has to check the two entries it
// is given.
bool HoldsPairedFigures(const TResultFile& file) {
  return std::any_of(file.entries.begin(), file.entries.end(),
                     [](const TResultEntry& entry) { return entry.paired.has_value(); });
}

// What file's ratios to base come from, and a note where the paired figure
// cannot be used although one of the two holds it.
TComparedFigure FigureOf(const TResultFile& base, const TResultFile& file, TComparison& comparison) {
  // No note is needed here when only one side holds scores: NoteDifferences reports the differing
  // kinds, and CompareResults forms no ratio between them.
  if (file.kind == TFigureKind::Score || base.kind == TFigureKind::Score) return TComparedFigure::Score;
  const bool both = HoldsPairedFigures(base) && HoldsPairedFigures(file);
  // Ratios to different references share no scale. The lists of reference entries are compared
  // element by element, so they must be in the same order; ResultFileFromJson sorts them.
  if (both && file.reference == base.reference && file.referenceEntries == base.referenceEntries)
    return TComparedFigure::Paired;
  if (both)
    comparison.notes.push_back(file.label + " is relative to " + file.reference + ", " + base.label + " to " +
                               base.reference + (file.reference == base.reference ? " of other entries" : "") +
                               ": compared on nanoseconds per call instead of the paired figure");
  else if (HoldsPairedFigures(base) || HoldsPairedFigures(file))
    comparison.notes.push_back((HoldsPairedFigures(file) ? base.label : file.label) +
                               " holds no paired figure: compared on nanoseconds per call, which follow the "
                               "machine's state between runs");
  return TComparedFigure::TimePerCall;
}

// The ratio of the paired figures of two runs: from both runs' blocks or
// rounds where both files hold them, else the widest ratio their intervals allow.
std::optional<TComparedCell> PairedRatio(const TResultEntry& entry, const TResultEntry& base) {
  // Without a result, CompareResults falls back to the figures per call for this entry. The
  // negated comparisons also turn away a NaN median.
  if (!entry.paired || !base.paired || !(entry.paired->median > 0) || !(base.paired->median > 0)) return std::nullopt;
  if (entry.paired->blocks.size() >= MIN_BLOCKS && base.paired->blocks.size() >= MIN_BLOCKS)
    return RatioOfBlockedRuns(entry.paired->rounds, entry.paired->blocks, base.paired->rounds, base.paired->blocks);
  if (!entry.paired->rounds.empty() && !base.paired->rounds.empty())
    return RatioOfRuns(entry.paired->rounds, base.paired->rounds);
  // With too little data for either method the medians are divided. The ratio stands without an
  // interval when the base's low end is zero, as that end would be a divisor.
  TComparedCell cell;
  cell.ratio = entry.paired->median / base.paired->median;
  if (base.paired->interval.low > 0)
    cell.ratioInterval = TInterval{entry.paired->interval.low / base.paired->interval.high,
                                   entry.paired->interval.high / base.paired->interval.low,
                                   entry.paired->interval.coverage * base.paired->interval.coverage};
  return cell;
}

// Works from the files' headers alone and changes no figure. A clock that either file leaves
// unnamed is no ground for a note.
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

// Works in logarithms, where a ratio becomes a difference: the interval is a shift between two
// samples, turned back into a ratio by exp at the end.
TComparedCell RatioOfRuns(std::span<const double> later, std::span<const double> earlier, double confidence) {
  if (later.empty() || earlier.empty()) throw std::invalid_argument("a run without rounds");
  const auto logs = [](std::span<const double> ratios) {
    std::vector<double> values;
    for (double ratio : ratios) {
      if (!(ratio > 0)) throw std::invalid_argument("a ratio is not positive");
      values.push_back(std::log(ratio));
    }
    return values;
  };
  const std::vector<double> a = logs(later), b = logs(earlier);
  std::vector<double> differences;
  differences.reserve(a.size() * b.size());
  // Every later round is set against every earlier one, since rounds of separate runs have no
  // natural partner. Memory and sorting grow with m * n: 1000 rounds on each side make a million
  // differences.
  for (double x : a)
    for (double y : b) differences.push_back(x - y);
  std::sort(differences.begin(), differences.end());
  const double m = static_cast<double>(a.size()), n = static_cast<double>(b.size()), mn = m * n;
  // The Mann-Whitney count's normal approximation with a continuity
  // correction: the k smallest and the k largest differences lie outside
  // the interval, k as large as the confidence allows.
  const double z = boost::math::quantile(boost::math::normal(), 0.5 + confidence / 2);
  const double spread = std::sqrt(mn * (m + n + 1) / 12);
  // For 10 rounds each at 0.95, mn is 100, the spread about 13.23 and z about 1.96, so cut is
  // floor(50 - 0.5 - 25.93) = 23: the interval runs from differences[23] to differences[76]. With
  // few rounds cut turns negative and k stays 0, which takes the whole range.
  const double cut = std::floor(mn / 2 - 0.5 - z * spread);
  const std::size_t k = cut > 0 ? static_cast<std::size_t>(cut) : 0;
  // The coverage is computed back from the k in use, not copied from confidence. Ten rounds each
  // give about 0.955; three each, where k is 0, give about 0.92, less than the 0.95 asked for. One
  // round each gives a single point with coverage 0.
  const double coverage =
      1 - 2 * boost::math::cdf(boost::math::normal(), (static_cast<double>(k) + 0.5 - mn / 2) / spread);
  TComparedCell cell;
  cell.ratio = std::exp(Median(a) - Median(b));
  cell.ratioInterval = TInterval{std::exp(differences[k]), std::exp(differences[differences.size() - 1 - k]),
                                 std::clamp(coverage, 0.0, 1.0)};
  return cell;
}

TComparedCell RatioOfBlockedRuns(std::span<const double> later, std::span<const std::size_t> laterBlocks,
                                 std::span<const double> earlier, std::span<const std::size_t> earlierBlocks,
                                 double confidence) {
  const std::vector<double> a = BlockMedians(later, laterBlocks), b = BlockMedians(earlier, earlierBlocks);
  if (a.size() < MIN_BLOCKS || b.size() < MIN_BLOCKS) throw std::invalid_argument("a run of fewer than two blocks");
  // Each share is the squared standard error of one run's mean over blocks; being independent, the
  // two add up. The check above also keeps the divisors size - 1 below from reaching zero.
  const double shareA = BlockVariance(a) / static_cast<double>(a.size());
  const double shareB = BlockVariance(b) / static_cast<double>(b.size());
  const double spread = std::sqrt(shareA + shareB);
  // The ratio of the medians, as from the rounds alone.
  TComparedCell cell;
  // The interval computed by this call is dropped; its check for positive ratios still applies.
  cell.ratio = RatioOfRuns(later, earlier, confidence).ratio;
  double reach = 0;
  // With no spread the degrees of freedom would be 0 / 0, so the reach stays 0 and both ends equal
  // the ratio.
  if (spread > 0) {
    // Welch's degrees of freedom: two runs of five blocks with equal shares s give (2s)^2 / (2 *
    // s^2 / 4) = 8; if one share is 0, the other run's 4 remain.
    const double freedom = std::pow(shareA + shareB, 2) / (shareA * shareA / static_cast<double>(a.size() - 1) +
                                                          shareB * shareB / static_cast<double>(b.size() - 1));
    reach = boost::math::quantile(boost::math::students_t(freedom), (1 + confidence) / 2) * spread;
  }
  // The reach is a distance in logarithms, so it acts as a factor: a ratio of 2 with a reach of
  // 0.1 gives about 1.81 to 2.21.
  cell.ratioInterval = TInterval{*cell.ratio * std::exp(-reach), *cell.ratio * std::exp(reach), confidence};
  return cell;
}

TComparison CompareResults(std::vector<TResultFile> files) {
  TComparison comparison;
  // The move has to come first: base and the pointers in byKey refer into comparison.files, which
  // must not be resized or reordered from here on.
  comparison.files = std::move(files);
  if (comparison.files.empty()) return comparison;
  const TResultFile& base = comparison.files.front();
  std::vector<std::map<std::string, const TResultEntry*>> byKey;
  for (const TResultFile& file : comparison.files) byKey.push_back(ByKey(file));

  // Rows: the first file's entries, then each later file's new ones.
  std::vector<std::string> rowKeys;
  // keyed lets a key make one row, named as in the first file that holds it. rowKeys runs parallel
  // to comparison.rows and stays the means of lookup once row names are altered.
  std::set<std::string> keyed;
  std::map<std::string, std::set<std::string>> keysOfName;
  for (const TResultFile& file : comparison.files)
    for (const TResultEntry& entry : file.entries)
      if (keyed.insert(MatchKey(entry)).second) {
        rowKeys.push_back(MatchKey(entry));
        comparison.rows.push_back({entry.name, {}});
        keysOfName[entry.name].insert(rowKeys.back());
      }
  // One name on different code: the rows are told apart by the hash, and
  // the note says why they are not compared.
  for (std::size_t r = 0; r < comparison.rows.size(); ++r) {
    TComparedRow& row = comparison.rows[r];
    if (keysOfName[row.name].size() < 2) continue;
    const std::string& key = rowKeys[r];
    if (key.starts_with("code\n")) row.name += " (code " + key.substr(5, SHORT_HASH) + ")";
  }
  for (const auto& [name, keys] : keysOfName)
    if (keys.size() > 1)
      comparison.notes.push_back(platform::PrintableText(name, NAME_IN_NOTE) + " names " + std::to_string(keys.size()) +
                                 " different pieces of code (the libraries' contents differ): "
                                 "each has a row of its own, and they are not compared with each other");

  // figures is indexed by file, so the first file's own kind goes in before the loop adds the
  // others.
  comparison.figures.push_back(base.kind == TFigureKind::Score ? TComparedFigure::Score
                                                                  : HoldsPairedFigures(base) ? TComparedFigure::Paired
                                                                                             : TComparedFigure::TimePerCall);
  for (std::size_t f = 1; f < comparison.files.size(); ++f) {
    NoteDifferences(base, comparison.files[f], comparison);
    comparison.figures.push_back(FigureOf(base, comparison.files[f], comparison));
  }

  std::vector<std::vector<double>> logRatios(comparison.files.size()), logLows(comparison.files.size()),
      logHighs(comparison.files.size());
  std::vector<std::vector<std::string>> missing(comparison.files.size()), extra(comparison.files.size()),
      failed(comparison.files.size()), skipped(comparison.files.size());
  for (std::size_t r = 0; r < comparison.rows.size(); ++r) {
    TComparedRow& row = comparison.rows[r];
    const auto baseEntry = byKey[0].find(rowKeys[r]);
    // baseEntry tells whether the first file knows the entry, baseFigure whether it has a usable
    // figure for it. An entry that failed there gets no ratios, yet is not reported as extra in a
    // later file.
    const TResultEntry* baseFigure = baseEntry != byKey[0].end() && !baseEntry->second->failed &&
                                             !baseEntry->second->skipped
                                         ? baseEntry->second
                                         : nullptr;
    for (std::size_t f = 0; f < comparison.files.size(); ++f) {
      const auto found = byKey[f].find(rowKeys[r]);
      if (found == byKey[f].end()) {
        if (baseEntry != byKey[0].end()) missing[f].push_back(row.name);
        // An empty cell is added on each path without a figure, so that cells[f] keeps belonging
        // to file f.
        row.cells.emplace_back();
        continue;
      }
      if (f > 0 && baseEntry == byKey[0].end()) extra[f].push_back(row.name);
      const TResultEntry& entry = *found->second;
      if (entry.failed || entry.skipped) {
        (entry.failed ? failed : skipped)[f].push_back(row.name);
        row.cells.emplace_back();
        continue;
      }
      TComparedCell cell{entry.figure, entry.interval, std::nullopt, std::nullopt};
      const bool comparable = comparison.files[f].kind == base.kind;
      const std::optional<TComparedCell> paired =
          f > 0 && comparison.figures[f] == TComparedFigure::Paired && baseFigure != nullptr && comparable
              ? PairedRatio(entry, *baseFigure)
              : std::nullopt;
      if (paired) {
        cell.ratio = paired->ratio;
        cell.ratioInterval = paired->ratioInterval;
      } else if (baseFigure != nullptr && comparable && baseFigure->figure > 0 && entry.figure > 0) {
        // The first file passes through here as well and gets a ratio of 1 to itself. Both figures
        // must be above zero, for the division and for the logarithm taken below.
        cell.ratio = entry.figure / baseFigure->figure;
        cell.ratioInterval = RatioInterval(entry, *baseFigure);
      }
      if (cell.ratio) {
        logRatios[f].push_back(std::log(*cell.ratio));
        // An interval's low end may be 0; its logarithm is then minus infinity, and the low end of
        // the summary becomes 0.
        if (cell.ratioInterval) {
          logLows[f].push_back(std::log(cell.ratioInterval->low));
          logHighs[f].push_back(std::log(cell.ratioInterval->high));
        }
      }
      row.cells.push_back(cell);
    }
  }

  // A mean of logarithms treats gains and losses alike: ratios of 2 and 0.5 average to 1, not
  // 1.25. The list must not be empty, which the callers check.
  const auto geometricMean = [](const std::vector<double>& logs) {
    double sum = 0;
    for (double value : logs) sum += value;
    return std::exp(sum / static_cast<double>(logs.size()));
  };
  for (std::size_t f = 0; f < comparison.files.size(); ++f) {
    // One ratio without an interval leaves the file's summary without one. The summary interval
    // carries coverage 0, as averaged ends have no stated confidence.
    TSummaryCell cell;
    cell.entries = logRatios[f].size();
    if (!logRatios[f].empty()) cell.ratio = geometricMean(logRatios[f]);
    // Only when every ratio had an interval, so that the ends describe the same entries.
    if (!logLows[f].empty() && logLows[f].size() == logRatios[f].size())
      cell.ratioInterval = TInterval{geometricMean(logLows[f]), geometricMean(logHighs[f]), 0};
    comparison.summary.push_back(cell);
    // Missing and failed entries are returned as lists besides their notes; extra and skipped ones
    // are told in the notes alone.
    comparison.missing.push_back(missing[f]);
    comparison.failed.push_back(failed[f]);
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
    if (!skipped[f].empty())
      comparison.notes.push_back(label + ": no figure (skipped) for " + EntryCount(skipped[f].size()) + ": " +
                                 NameList(skipped[f]));
  }
  return comparison;
}

}  // namespace quarvel::stats
