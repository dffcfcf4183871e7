/*
 * Turns the timings of a repeated benchmark into one result table: rows, summary lines and context
 * members. RepeatedResultTable reduces each entry that has figures to a TSummaries, ranks those
 * entries against one another, and builds rows last, since a row needs its rank groups. The row
 * pass also gathers the two-speed notes and the names that missed the precision, which the summary
 * and the context read afterwards. Two index spaces meet here, indexes in results and positions
 * among the ranked entries, and rankedResult leads from the second to the first. AddNoiseWarnings
 * appends the noise seen to a table already built.
 */
#include "cli/RepeatedBench.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/ProgramText.h"
#include "engine/RoundFigures.h"
#include "platform/Terminal.h"
#include "results/BenchDocument.h"
#include "stats/BlockInterval.h"
#include "stats/PairedRanks.h"
#include "stats/PairedRatios.h"
#include "stats/SampleStatistics.h"

namespace quarvel::cli {
namespace {

using engine::EntryRatios;
using engine::TBenchClock;
using engine::TimeByClock;
using engine::TRepeatedEntry;

// The text form names at most this many pairs in a note; the JSON all.
constexpr std::size_t PAIRS_IN_NOTE = 5;

// The values are matched by position, not by name, so their order must follow the members of
// TTimeFigures; swapping two doubles here would still compile.
results::TTimeFigures TimeFigures(const stats::TSampleSummary& summary) {
  return {summary.median,        summary.minimum,        summary.maximum,           summary.medianAbsoluteDeviation,
          summary.interval.low, summary.interval.high, summary.interval.coverage};
}

// precisionReached is not decided here: addRow sets it on an entry's ratio when a precision was
// asked for, and the baseline's own ratio in the context goes without it.
results::TRatioFigures RatioFigures(const stats::TRatioEstimate& estimate) {
  return {estimate.median, estimate.interval.low, estimate.interval.high, estimate.interval.coverage, {}};
}

// What the rows of one ranked entry are built from. An entry without figures keeps a
// default-constructed one that no row points to.
struct TSummaries {
  stats::TSampleSummary total, sub1, sub2;  // by the chosen clock
  stats::TSampleSummary wall, thread;       // both workloads by each clock
  std::vector<double> samples;              // the chosen clock's totals
  std::vector<double> ratios;               // to the baseline, one per round
  stats::TRatioEstimate ratio;
};

// Splits the rounds' timings into one list per figure and summarizes each list by itself, so the
// medians of sub1 and sub2 need not add up to the median of the total. The ratios are taken over
// from the engine's figures, not computed again.
TSummaries Summaries(const TRepeatedEntry& result, TBenchClock clock, const engine::TEntryFigures& figures) {
  TSummaries summaries;
  std::vector<double> sub1, sub2, wall, thread;
  for (const TPrecisionTiming& timing : result.timings) {
    // The clock selects samples, sub1 and sub2 alone; the wall and thread lists are filled from
    // both clocks whichever is chosen. With the thread clock, samples therefore equals the thread
    // list and wall still holds the other clock's totals.
    const TPerCallTimes& chosen = clock == TBenchClock::Thread ? timing.thread : timing.wall;
    summaries.samples.push_back(chosen.total);
    sub1.push_back(chosen.sub1);
    sub2.push_back(chosen.sub2);
    wall.push_back(timing.wall.total);
    thread.push_back(timing.thread.total);
  }
  summaries.total = stats::Summarize(summaries.samples);
  summaries.sub1 = stats::Summarize(sub1);
  summaries.sub2 = stats::Summarize(sub2);
  summaries.wall = stats::Summarize(wall);
  summaries.thread = stats::Summarize(thread);
  summaries.ratios = figures.ratios;
  summaries.ratio = figures.ratio;
  return summaries;
}

// The rounds' figures; reference_ns (the reference of all entries in each
// round) only where the ratios are relative to it.
results::TRoundFigures RoundFigures(const TRepeatedEntry& result, const TSummaries& summary, TBenchClock clock,
                                    const engine::TRoundFigures& figures) {
  // The empty members are filled below where there is something to fill them with; the samples and
  // ratios are copied, since the row and its text still need the summary.
  results::TRoundFigures rounds{summary.samples, {}, {}, {}, summary.ratios, {}};
  std::vector<double> reference;
  // baselineBefore and baselineAfter are read at the same index as timings, so an entry must carry
  // both baseline timings for each of its timed rounds.
  for (std::size_t round = 0; round < result.timings.size(); ++round) {
    rounds.baselineBeforeNs.push_back(TimeByClock(result.baselineBefore[round], clock));
    rounds.baselineAfterNs.push_back(TimeByClock(result.baselineAfter[round], clock));
    // The reference list may be shorter than this entry's rounds, or empty when the ratios are
    // relative to the baseline, so its length is checked apart from the loop's bound.
    if (round < figures.referencePerRound.size()) reference.push_back(figures.referencePerRound[round]);
  }
  // Left unset rather than set to an empty list when there is no common reference, so that the two
  // cases stay distinguishable in the row.
  if (!figures.referencePerRound.empty()) rounds.referenceNs = std::move(reference);
  if (!result.blocks.empty()) rounds.blocks = result.blocks;
  return rounds;
}

results::TTwoSpeedsFigures TwoSpeedsFigures(const stats::TTwoSpeeds& speeds) {
  return {speeds.fast, speeds.slow, speeds.slowRounds, speeds.rounds};
}

// "PosEx_RTLFixed ran at two speeds, 14.8 and 18.2 ns, the slower in 10 of 15 rounds".
std::string TwoSpeedsText(const std::string& name, const stats::TTwoSpeeds& speeds) {
  return name + " ran at two speeds, " + Fixed(speeds.fast, 1) + " and " + Fixed(speeds.slow, 1) +
         " ns, the slower in " + std::to_string(speeds.slowRounds) + " of " + std::to_string(speeds.rounds) +
         " rounds";
}

// How the run's intervals were made, as the context states it.
results::TIntervalMethodFigures IntervalMethod(const engine::TRoundsDone& done, const engine::TRoundPlan& plan) {
  // Block medians say something about spread only with enough blocks. A plan without blocks, or a
  // run that ended before stats::MIN_BLOCKS of them, is therefore described by its rounds, with
  // the block count still reported.
  if (plan.roundsPerBlock == 0 || done.blocks < stats::MIN_BLOCKS) return {"rounds", done.blocks, plan.roundsPerBlock};
  return {done.freshProcesses ? "blocks in fresh processes" : "blocks in this process", done.blocks,
          plan.roundsPerBlock};
}

// Chooses the wording by comparing kind with the strings IntervalMethod returns, so both functions
// must change together: a kind it does not know falls through to the wording for blocks in this
// process.
std::string IntervalText(const results::TIntervalMethodFigures& interval) {
  if (interval.kind == "rounds")
    return "intervals: of the median, from the order statistics of the rounds; they do not see what changes "
           "from one process to the next, and another run's figure may well fall outside them";
  return "intervals: where another run of " + std::to_string(interval.blocks) + " blocks would put the median, " +
         "from the spread of the medians of " + std::to_string(interval.blocks) + " blocks of " +
         std::to_string(interval.roundsPerBlock) + " rounds, each block " +
         (interval.kind == "blocks in fresh processes"
              ? std::string("in a fresh process (where a process's code and data land changes between runs)")
              : std::string("in this process (loaded candidates are timed in children of their own)"));
}

// Groups 2 and 2 give "2", groups 2 and 3 give "2-3".
std::string RankText(std::size_t first, std::size_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// Takes a fraction, not a percentage: 0.0123 becomes "1.2%".
std::string Percent(double fraction) { return Fixed(fraction * 100, 1) + "%"; }

// An empty list gives an empty string, and a single name comes out without a comma.
std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : ", ") + names[i];
  return list;
}

// The figures of a ranked entry as the text form shows them, rounded.
using TRepeatedText = results::TRoundedFigures;

// Ratios keep four decimals and times three. The same strings serve the text columns and the row's
// JSON text member, so both show identical rounding. The order must follow the members of
// TRoundedFigures, which are all passed as strings here.
TRepeatedText RoundedFigures(const TSummaries& summary, std::size_t firstGroup, std::size_t lastGroup) {
  return {RankText(firstGroup, lastGroup),
          Fixed(summary.ratio.median, 4),
          Fixed(summary.ratio.interval.low, 4) + " - " + Fixed(summary.ratio.interval.high, 4),
          Fixed(summary.total.median, 3),
          Fixed(summary.total.interval.low, 3) + " - " + Fixed(summary.total.interval.high, 3),
          Fixed(summary.total.medianAbsoluteDeviation, 3),
          Fixed(summary.total.minimum, 3),
          Fixed(summary.total.maximum, 3),
          Fixed(summary.sub1.median, 3),
          Fixed(summary.sub2.median, 3)};
}

// An entry's line of the results; summary and text only for a ranked entry.
struct TRepeatedRow {
  // Points into the caller's results and, for summary, into the summaries vector of
  // RepeatedResultTable; neither may be resized while a row is in use.
  const TRepeatedEntry* result;
  const TSummaries* summary;
  // Both are 0 for an entry that was not ranked, which is what the rank columns test for.
  std::size_t firstGroup, lastGroup;
  std::optional<TRepeatedText> text;
};

using TRepeatedColumn = TColumn<TRepeatedRow>;

// A column of the rounded figures, shown in text only.
TRepeatedColumn RoundedColumn(const char* heading, std::string TRepeatedText::*figure) {
  // The pointer to member is captured by value, so one lambda serves any of the rounded strings. A
  // failed or skipped entry has no text and gets an empty cell. The empty first name keeps the
  // column out of the CSV form.
  return {"", heading, [figure](const TRepeatedRow& r) { return r.text ? TCell((*r.text).*figure) : TCell(); }, true};
}

// A column of a ranked entry's figure, written with every digit in CSV only.
TRepeatedColumn FigureColumn(const char* csvName, double (*figure)(const TSummaries&)) {
  // Takes a plain function pointer, so a lambda passed here must capture nothing. The empty
  // heading keeps the column out of the text form.
  return {csvName, "", [figure](const TRepeatedRow& r) { return r.summary ? TCell(figure(*r.summary)) : TCell(); }};
}

// Several figures appear twice under different names: once rounded with a text heading, once in
// full with a CSV name. The rank is a single text column such as "2-3" but two CSV columns, 2 and
// 3, so that a reader of the CSV need not parse a range.
std::vector<TRepeatedColumn> RepeatedColumns() {
  using TRow = TRepeatedRow;
  using S = TSummaries;
  using T = TRepeatedText;
  // Builds the cell function for either end of the rank range. Group 0 means unranked and yields
  // an empty cell, so that a failed entry does not appear to rank ahead of the first.
  const auto ranked = [](std::size_t TRow::*group) {
    return [group](const TRow& r) { return r.firstGroup > 0 ? TCell(r.*group) : TCell(); };
  };
  return {
      RoundedColumn("rank", &T::rank),
      {"rank", "", ranked(&TRow::firstGroup)},
      {"rank_last", "", ranked(&TRow::lastGroup)},
      {"index", "index", [](const TRow& r) { return OptionalCell(r.result->index); }, true},
      {"name", "name", [](const TRow& r) -> TCell { return r.result->name; }},
      {"alignment_digit", "digit", [](const TRow& r) -> TCell { return std::string(1, r.result->alignmentDigit); }},
      RoundedColumn("ratio", &T::ratio),
      RoundedColumn("interval of the ratio", &T::ratioInterval),
      RoundedColumn("median ns", &T::median),
      RoundedColumn("interval of the median", &T::interval),
      RoundedColumn("MAD", &T::mad),
      RoundedColumn("min", &T::minimum),
      RoundedColumn("max", &T::maximum),
      RoundedColumn("SubBench1 ns", &T::sub1),
      RoundedColumn("SubBench2 ns", &T::sub2),
      FigureColumn("ratio_median", [](const S& s) { return s.ratio.median; }),
      FigureColumn("ratio_interval_low", [](const S& s) { return s.ratio.interval.low; }),
      FigureColumn("ratio_interval_high", [](const S& s) { return s.ratio.interval.high; }),
      FigureColumn("median_ns", [](const S& s) { return s.total.median; }),
      FigureColumn("interval_low_ns", [](const S& s) { return s.total.interval.low; }),
      FigureColumn("interval_high_ns", [](const S& s) { return s.total.interval.high; }),
      FigureColumn("interval_coverage", [](const S& s) { return s.total.interval.coverage; }),
      FigureColumn("mad_ns", [](const S& s) { return s.total.medianAbsoluteDeviation; }),
      FigureColumn("min_ns", [](const S& s) { return s.total.minimum; }),
      FigureColumn("max_ns", [](const S& s) { return s.total.maximum; }),
      FigureColumn("sub_benchmark_1_median_ns", [](const S& s) { return s.sub1.median; }),
      FigureColumn("sub_benchmark_2_median_ns", [](const S& s) { return s.sub2.median; }),
      {"repetitions", "", [](const TRow& r) { return r.summary ? TCell(r.summary->samples.size()) : TCell(); }},
      {"failed", "failed", [](const TRow& r) -> TCell { return r.result->failure.has_value(); }},
      {"note", "", [](const TRow& r) {
         // The skip reason is tested before the failure, the same order as in addRow, so the CSV
         // note and the JSON note agree.
         if (r.result->skipReason) return TCell("skipped: " + *r.result->skipReason);
         return r.result->failure ? TCell(*r.result->failure) : TCell();
       }},
  };
}

// Why no interval of a run can be trusted to hold the next run's figure, so
// that neither the run nor any entry reaches its precision: too few blocks
// to see how much the runs differ, a baseline that cannot be told from
// itself within the precision, or rounds that mostly shared their core.
std::optional<std::string> CannotCover(const TRepeatedBenchOptions& options, const engine::TRoundsDone& done,
                                       const std::optional<stats::TRatioEstimate>& selfRatio) {
  // Without a requested precision there is nothing to fall short of. The checks below run in order
  // and the first that applies is the one reported.
  if (!options.plan.precision) return std::nullopt;
  if (options.plan.roundsPerBlock > 0 && done.blocks < engine::MIN_PRECISION_BLOCKS)
    return "the run had " + std::to_string(done.blocks) + " blocks of rounds; the spread between runs needs " +
           std::to_string(engine::MIN_PRECISION_BLOCKS);
  if (selfRatio && stats::NoiseFloor(*selfRatio) > *options.plan.precision)
    return "the baseline against itself reaches " + Percent(stats::NoiseFloor(*selfRatio)) + " from 1";
  // Strictly more than half, in whole numbers: of 15 rounds, 8 shared ones count as most (16 > 15)
  // and 7 do not (14 < 15).
  if (done.rounds > 0 && 2 * done.sharedRounds > done.rounds) return "most rounds shared their core with other work";
  return std::nullopt;
}

}  // namespace

// Works in a fixed order: figures, ranking, the verdict on coverage, rows, summary lines, context.
// Later steps read lists that earlier ones fill, so moving a step up can silently leave out notes
// or names.
TResultTable RepeatedResultTable(const std::vector<TRepeatedEntry>& results, const TRepeatedBenchOptions& options,
                                 const engine::TRoundsDone& done, const engine::TWatchedRun& run) {
  const TBenchClock clock = options.plan.clock;
  // Results must hold at least the A/A pair: on an empty vector the unsigned subtraction would
  // wrap and back() would be undefined. Loops up to entryCount keep that pair out of the rows and
  // the ranking.
  const std::size_t entryCount = results.size() - 1;  // the A/A pair last
  const TRepeatedEntry& self = results.back();
  const engine::TRoundFigures figures = engine::FiguresOfRounds(results, options.reference, clock);
  // True when ratios are relative to the geometric mean of many entries rather than to the one
  // baseline; it selects the wording of the summary below.
  const bool common = figures.reference == engine::TReference::AllEntries;
  // Sized once, before any row takes a pointer to an element; growing it later would leave those
  // pointers dangling.
  std::vector<TSummaries> summaries(entryCount);
  std::vector<std::vector<double>> rankedRatios;
  std::vector<double> listedMedians;
  // Leads from a position in the ranking to an index in results. If entry 1 of four has no
  // figures, this holds 0, 2, 3, and position 1 of the ranking means results[2].
  std::vector<std::size_t> rankedResult;
  std::vector<std::string> twoSpeeds;
  std::vector<results::TNamedTwoSpeeds> twoSpeedsFigures;
  for (std::size_t i = 0; i < entryCount; ++i) {
    // An entry without figures is left out of the three parallel lists below and keeps group 0.
    if (!figures.entries[i]) continue;
    summaries[i] = Summaries(results[i], clock, *figures.entries[i]);
    // The rounds of one process share its state: entries are compared
    // block by block where the rounds came in blocks.
    rankedRatios.push_back(results[i].blocks.size() >= stats::MIN_BLOCKS
                               ? stats::BlockMeans(summaries[i].ratios, results[i].blocks)
                               : summaries[i].ratios);
    // rankedRatios, listedMedians and rankedResult must grow together, since the ranking's
    // positions are used for all of them.
    listedMedians.push_back(summaries[i].ratio.median);
    rankedResult.push_back(i);
  }
  // Gets the medians that the rows show beside the ratios it compares, because with blocks those
  // ratios are block means whose middle can differ from the listed median.
  const stats::TPairedRanking ranking = stats::RankPairedInListedOrder(rankedRatios, listedMedians);
  // 0 stands for unranked throughout this function, which relies on the ranking numbering its
  // groups from 1.
  std::vector<std::size_t> firstGroup(entryCount, 0), lastGroup(entryCount, 0);
  for (std::size_t r = 0; r < rankedResult.size(); ++r) {
    firstGroup[rankedResult[r]] = ranking.firstGroup[r];
    lastGroup[rankedResult[r]] = ranking.lastGroup[r];
  }
  // The A/A pair may have no timings, for instance when it did not run; then there is no noise
  // floor to state and that check of CannotCover is passed over.
  const std::optional<stats::TRatioEstimate> selfRatio =
      self.timings.empty() ? std::nullopt : std::optional(stats::EstimateRatio(EntryRatios(self, clock)));
  // Settled before the rows are built, because one such reason denies the precision to every
  // ranked entry.
  const std::optional<std::string> cannotCover = CannotCover(options, done, selfRatio);

  TTableBuilder<TRepeatedRow> builder(results::TDocumentKind::Benchmark, RepeatedColumns());
  TResultTable& table = builder.Table();
  std::vector<std::string> shortOfPrecision;
  // Fills two forms of the same entry: line for the columns and row for the JSON. It also appends
  // to shortOfPrecision, twoSpeeds and twoSpeedsFigures, so those lists follow row order and are
  // complete only after the last call.
  const auto addRow = [&](std::size_t i) {
    const TRepeatedEntry& result = results[i];
    const bool ranked = firstGroup[i] > 0;
    TRepeatedRow line{&result, nullptr, firstGroup[i], lastGroup[i], std::nullopt};
    results::TRepeatedBenchEntry row;
    if (ranked) {
      row.rank = firstGroup[i];
      row.rankLast = lastGroup[i];
    }
    row.index = result.index;
    row.name = result.name;
    row.alignmentDigit = std::string(1, result.alignmentDigit);
    row.failed = result.failure.has_value();
    std::vector<std::string> notes;
    if (result.skipReason) {
      row.note = "skipped: " + *result.skipReason;
      notes.push_back("skipped: " + *result.skipReason);
    } else if (result.failure) {
      row.failure = *result.failure;
      row.note = *result.failure;
      notes.push_back("failed: " + *result.failure);
    } else if (ranked) {
      const TSummaries& summary = summaries[i];
      row.repetitions = summary.samples.size();
      row.ratioToBaseline = RatioFigures(summary.ratio);
      // Reading figures.entries[i] needs no check here: a group above 0 is given only to entries
      // that had figures.
      if (const std::optional<stats::TTwoSpeeds>& speeds = figures.entries[i]->twoSpeeds) {
        row.twoSpeeds = TwoSpeedsFigures(*speeds);
        twoSpeeds.push_back(TwoSpeedsText(result.name, *speeds));
        twoSpeedsFigures.push_back({result.name, *row.twoSpeeds});
      }
      if (options.plan.precision) {
        // An entry reaches the precision only if its own interval is narrow enough and nothing
        // speaks against the run as a whole. With cannotCover set, each ranked entry ends up in
        // shortOfPrecision.
        const bool reached = !cannotCover && stats::WithinPrecision(summary.ratio, *options.plan.precision);
        row.ratioToBaseline->precisionReached = reached;
        if (!reached) shortOfPrecision.push_back(result.name);
      }
      row.timePerCallNs = TimeFigures(summary.total);
      row.subBenchmark1Ns = TimeFigures(summary.sub1);
      row.subBenchmark2Ns = TimeFigures(summary.sub2);
      row.wallTimePerCallNs = TimeFigures(summary.wall);
      row.threadTimePerCallNs = TimeFigures(summary.thread);
      row.samplesNs = summary.samples;
      row.samples = RoundFigures(result, summary, clock, figures);
      // summary is a reference to the element in summaries, so this address outlives the call; the
      // address of a local copy would not.
      line.summary = &summary;
      line.text = RoundedFigures(summary, firstGroup[i], lastGroup[i]);
      row.text = *line.text;
    }
    // Set outside the branches, so failed and skipped entries carry their code fields too.
    row.code = CodeFields(result.code);
    builder.AddRow(line, results::ObjectJson(row), std::move(notes));
  };
  // ranking.order holds positions among the ranked entries, hence the second lookup. The three
  // passes rely on ranked, failed and skipped entries being distinct sets; an entry in two of them
  // would get two rows.
  for (std::size_t position : ranking.order) addRow(rankedResult[position]);
  for (std::size_t i = 0; i < entryCount; ++i)
    if (results[i].failure) addRow(i);
  for (std::size_t i = 0; i < entryCount; ++i)
    if (results[i].skipReason) addRow(i);

  const std::string seed = std::to_string(options.plan.seed);
  table.summary.push_back(std::to_string(done.rounds) + " rounds, each in a fresh shuffled order, every entry timed "
                          "between two timings of the baseline " + options.baselineName +
                          (options.baselineLoaded ? ", a loaded candidate, in a process of its own at each visit" : "") +
                          "; seed " + seed +
                          " (--seed " + seed + " repeats the orders)");
  const std::string referenceName =
      common ? "the geometric mean of " + std::to_string(figures.referenceEntries.size()) + " entries"
             : options.baselineName;
  table.summary.push_back(std::string(clock == TBenchClock::Thread ? "processor time of the benchmark thread"
                                                                     : "wall-clock time") +
                          " per call in nanoseconds over both workloads (lower is faster); " +
                          (common ? "ratio: the entry's time over the reference of the same round, " + referenceName +
                                        " moved by the round's median change among them (no one entry's change "
                                        "of speed moves it), the median of the rounds with its 95 % interval "
                                        "(below 1 is faster than the reference; --baseline ENTRY takes one "
                                        "entry instead)"
                                  : std::string("ratio: the entry's time over the baseline's around it in the "
                                                "same round, the median of the rounds with its 95 % interval "
                                                "(below 1 is faster than the baseline)")));
  // The baseline has no say in the row order, so its note is put in front after the rows are done.
  // Text and figures are both inserted at the start to keep the two lists parallel.
  if (figures.baselineTwoSpeeds) {
    twoSpeeds.insert(twoSpeeds.begin(),
                     TwoSpeedsText(options.baselineName + " (the baseline)", *figures.baselineTwoSpeeds));
    twoSpeedsFigures.insert(twoSpeedsFigures.begin(),
                            {options.baselineName, TwoSpeedsFigures(*figures.baselineTwoSpeeds)});
  }
  for (const std::string& line : twoSpeeds) table.summary.push_back("note: " + line);
  // Computed once for the sentence in the summary and the context member, so they cannot disagree.
  const results::TIntervalMethodFigures interval = IntervalMethod(done, options.plan);
  table.summary.push_back(IntervalText(interval));
  // The 0 is a filler: both uses of noiseFloor stand behind a test of selfRatio, so it is never
  // reported as a measured floor.
  const double noiseFloor = selfRatio ? stats::NoiseFloor(*selfRatio) : 0;
  if (selfRatio)
    table.summary.push_back("noise floor: the baseline against itself gives " + Fixed(selfRatio->median, 4) + " (" +
                            Fixed(selfRatio->interval.low, 4) + " - " + Fixed(selfRatio->interval.high, 4) +
                            "): differences below " + Percent(noiseFloor) +
                            " cannot be told apart on this machine now");
  // Counts the entries whose rank is a range: one in groups 2 to 3 counts, one in group 2 alone
  // does not.
  std::size_t shared = 0;
  for (std::size_t i = 0; i < entryCount; ++i)
    if (firstGroup[i] > 0 && firstGroup[i] != lastGroup[i]) ++shared;
  const auto counted = [](std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  table.summary.push_back(
      counted(ranking.groupCount, "rank group", "rank groups") + " for " +
      counted(rankedResult.size(), "entry", "entries") + " from " + std::to_string(ranking.comparisons) + " paired comparisons (Holm-corrected, 95 % for all "
      "together): entries of one group are indistinguishable on this machine, entries that share no group were told "
      "apart; a rank such as 2-3 marks an entry that cannot be told from either group (" + std::to_string(shared) +
      " entries)");
  const std::size_t needed = stats::ROUNDS_TO_RANK;
  // With no comparisons there are no two entries to tell apart, so a run with a single ranked
  // entry gets no advice about rounds.
  if (ranking.comparisons > 0 && done.rounds < needed)
    table.summary.push_back("note: " + std::to_string(done.rounds) + " rounds cannot tell two of " +
                            std::to_string(rankedResult.size()) + " entries apart; " + std::to_string(needed) +
                            " rounds can (--repetitions " + std::to_string(needed) + ")");
  // Every such pair in the JSON; the text names the first few.
  std::vector<std::pair<std::string, std::string>> acrossGroups;
  std::string pairs;
  // The pairs are positions in the ranking, turned into names through rankedResult. The context
  // gets them all while the text stops after PAIRS_IN_NOTE: seven pairs give five names of pairs
  // and " and 2 more".
  for (std::size_t p = 0; p < ranking.apartByOthers.size(); ++p) {
    const std::string& a = results[rankedResult[ranking.apartByOthers[p].first]].name;
    const std::string& b = results[rankedResult[ranking.apartByOthers[p].second]].name;
    acrossGroups.emplace_back(a, b);
    if (p < PAIRS_IN_NOTE) pairs += (p == 0 ? "" : ", ") + a + " and " + b;
  }
  if (ranking.apartByOthers.size() > PAIRS_IN_NOTE)
    pairs += " and " + std::to_string(ranking.apartByOthers.size() - PAIRS_IN_NOTE) + " more";
  if (!ranking.apartByOthers.empty())
    table.summary.push_back("note: " + std::to_string(ranking.apartByOthers.size()) +
                            " pairs were not told apart, yet share no group, because entries between them were told "
                            "apart from one of the two: " + pairs);
  const stats::TRunConditions& conditions = run.conditions;
  std::string stated = "conditions: the processor's core ran other work beside the benchmark in ";
  // The test on coreLooks also guards the division. With 3 of 15 rounds shared and 20 of 400
  // looks, the line reads "3 of 15 rounds (5.0% of the looks before each visit)".
  stated += done.coreLooks > 0 ? std::to_string(done.sharedRounds) + " of " + std::to_string(done.rounds) +
                                     " rounds (" +
                                     Percent(static_cast<double>(done.sharedLooks) /
                                             static_cast<double>(done.coreLooks)) +
                                     " of the looks before each visit)"
                               : std::string("no round looked at");
  stated += conditions.loadAverage ? ", load average " + Fixed(*conditions.loadAverage, 2) : ", load unknown";
  if (conditions.busyProcessors)
    stated += ", " + std::to_string(*conditions.busyProcessors) + " of " +
              std::to_string(conditions.otherProcessors) + " other processors busy";
  table.summary.push_back(stated);
  // The order of the cases matters. When cannotCover is set, the ranked entries are all in
  // shortOfPrecision, and testing that list first would blame the time limit instead of the real
  // reason.
  if (options.plan.precision) {
    const std::string target = "precision +-" + Percent(*options.plan.precision) + ": ";
    if (cannotCover)
      table.summary.push_back(target + "not reached: " + *cannotCover + ", so the intervals cannot be trusted "
                              "to cover another run");
    else if (shortOfPrecision.empty())
      table.summary.push_back(target + "reached by every entry in " + Fixed(done.seconds, 1) + " s");
    else
      table.summary.push_back(target + std::to_string(shortOfPrecision.size()) + " entries did not get there within " +
                              Fixed(options.plan.maxSeconds, 0) + " s (--max-time): " + NameList(shortOfPrecision));
  }
  results::TRepeatedContext context;
  context.repetitions = done.rounds;
  context.seed = options.plan.seed;
  context.clock = engine::ClockName(clock);
  context.baseline = options.baselineName;
  context.reference = referenceName;
  // These are indexes in results itself, so they are not passed through rankedResult.
  for (std::size_t e : figures.referenceEntries) context.referenceEntries.push_back(results[e].name);
  // The list is given up here, so anything that reads it must stay above this line; the same holds
  // for acrossGroups below.
  context.twoSpeeds = std::move(twoSpeedsFigures);
  // Without a self ratio both members stay as constructed instead of claiming a floor of 0.
  if (selfRatio) {
    context.noiseFloor = noiseFloor;
    context.baselineSelfRatio = RatioFigures(*selfRatio);
  }
  context.rankGroups = ranking.groupCount;
  context.pairedComparisons = ranking.comparisons;
  context.notToldApartAcrossGroups = std::move(acrossGroups);
  if (options.plan.precision) {
    context.precision = *options.plan.precision;
    context.maxTimeS = options.plan.maxSeconds;
    context.precisionReached = shortOfPrecision.empty() && !cannotCover;
  }
  context.elapsedS = done.seconds;
  // Without looks at the core neither share is set, as nothing was observed. The two differ in
  // what they count: 20 of 400 looks is 0.05, while 3 of 15 rounds is 0.2.
  if (done.coreLooks > 0) {
    context.coreShared = static_cast<double>(done.sharedLooks) / static_cast<double>(done.coreLooks);
    context.conditions.sharedCoreRounds =
        done.rounds > 0 ? static_cast<double>(done.sharedRounds) / static_cast<double>(done.rounds) : 0.0;
  }
  context.conditions.loadAverage = conditions.loadAverage;
  context.conditions.busyProcessors = conditions.busyProcessors;
  context.conditions.otherProcessors = conditions.otherProcessors;
  context.interval = interval;
  // Adds to the table's context after the last member is set; a member changed later would not
  // reach the results.
  results::AddToContext(table.context, context);
  // table is a reference to the builder's table, not a local object, so a plain return would copy
  // it; the move hands over its contents.
  return std::move(table);
}
// Call it before the table is delivered, since it extends the summary and the context. Its lines
// land after those already in the summary.
void AddNoiseWarnings(TResultTable& table, const engine::TWatchedRun& run, const TOutputOptions& output) {
  results::TBenchContext context{run.processor, {}};
  // The text form's summary and the JSON context carry the warnings, the CSV
  // form does not (holdsWarnings); results written to the terminal standard
  // error also shows would show every warning twice.
  const bool resultsShowThem = ResultWriter(output.format).holdsWarnings && output.outputFile.empty() &&
                               platform::OutputAndErrorsShareTerminal();
  // resultsShowThem silences standard error alone; the context and the summary receive each
  // warning in any case, so a result file stays complete. For example, text results sent to a file
  // still print the warnings on standard error.
  for (const stats::TNoiseWarning& warning : run.warnings) {
    context.noiseWarnings.push_back({warning.kind, warning.message, warning.size});
    if (!resultsShowThem) std::cerr << PROGRAM_NAME << ": warning: " << warning.message << '\n';
    table.summary.push_back("warning: " + warning.message);
  }
  results::AddToContext(table.context, context);
}

}  // namespace quarvel::cli
