/*
 * Checks the options of a sweep, turns them into an engine plan, runs it and shapes the timings
 * into a result table. RunSweepBench lists the selected entries, the peers and the loaded
 * candidates in that order and builds a vector of selection indices beside them; SweepResultTable
 * pairs the two by position, so the order has to hold from plan to table. There a contestant's
 * timings become rows measured against the read loop, and a row feeds both a JSON entry and a line
 * for the text and CSV columns. The options struct is filled earlier, during the parse, through
 * AddSweepOptions.
 */
#include "cli/SweepBench.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "cli/CliErrors.h"
#include "cli/ExitCodes.h"
#include "cli/OptionCompanions.h"
#include "cli/OptionValues.h"
#include "cli/ProgramText.h"
#include "cli/RepeatedBench.h"
#include "engine/SweepRun.h"
#include "results/SweepDocument.h"
#include "sweep/PeerSearches.h"
#include "sweep/SweepRows.h"
#include "sweep/TextCopies.h"

namespace quarvel::cli {
namespace {


// Shares are shown from this size on: below it a call's fixed cost, not the
// reading, decides the figure.
constexpr std::size_t SHARE_SHOWN_FROM = 4096;

// Built from the same table that ChosenPeers searches, so a peer added there is accepted on the
// command line without a change here. "all" is appended because it is no row of that table;
// ChosenPeers gives it its meaning.
std::vector<std::string> PeerKeys() {
  std::vector<std::string> keys;
  for (const peers::TPeer& peer : peers::PEERS) keys.push_back(peer.key);
  keys.push_back("all");
  return keys;
}

// Walks the table outside and the keys inside, so the result keeps the table's order whatever
// order the user typed. {"all"} gives the table without naive, {"all", "naive"} the whole table,
// and no keys an empty list. An unknown key would match nothing, but the check on --peer refuses
// it during the parse.
std::vector<sweep::TSweepContestant> ChosenPeers(const std::vector<std::string>& keys) {
  std::vector<sweep::TSweepContestant> chosen;
  for (const peers::TPeer& peer : peers::PEERS)
    for (const std::string& key : keys)
      if (key == peer.key || (key == "all" && std::string(peer.key) != "naive")) {
        chosen.push_back({peer.name, peer.function, "peer"});
        // One matching key is enough: with "horspool" and "all" both given, going on would add the
        // same peer twice.
        break;
      }
  return chosen;
}

// The braces fill the fields by position, so this order must follow their declaration in
// results::TSweepSummary. Share below depends on its target's order in the same way.
results::TSweepSummary Summary(const stats::TSampleSummary& summary) {
  return {summary.median,           summary.interval.low, summary.interval.high,
          summary.interval.coverage, summary.minimum,      summary.maximum};
}

results::TSweepShare Share(const stats::TRatioEstimate& share) {
  return {share.median, share.interval.low, share.interval.high, share.interval.coverage, share.rounds};
}

results::TSweepCell CellFields(const sweep::TSweepRow& row) {
  results::TSweepCell cell{static_cast<int64_t>(row.facts.sizeBytes),
                           sweep::KindName(row.facts.kind),
                           sweep::StateName(row.facts.state),
                           Summary(row.gigabytesPerSecond),
                           Summary(row.nsPerCall),
                           std::nullopt,
                           row.facts.bytesPerCall,
                           row.facts.footprintBytes,
                           {}};
  // An empty name means that the row has no ceiling loop; the field then stays without a value
  // instead of holding an empty string. The share below is likewise copied only when the row has
  // one.
  if (!row.ceilingLoop.empty()) cell.ceilingLoop = row.ceilingLoop;
  if (row.shareOfReadBandwidth) cell.shareOfReadBandwidth = Share(*row.shareOfReadBandwidth);
  return cell;
}

// A line of the text and CSV forms: a cell of a contestant, or (row null)
// the line that says the contestant failed.
struct TSweepLine {
  // Both pointers borrow. The row lives in a vector local to addEntry in SweepResultTable, so a
  // line must not be read after that call has ended.
  const sweep::TSweepContestantTimes* contestant;
  const sweep::TSweepRow* row;
};

using TSweepColumn = TColumn<TSweepLine>;

// A column of a cell's figure: none on a failure's line.
TSweepColumn CellColumn(const char* csvName, const char* heading, TCell (*value)(const sweep::TSweepRow&),
                        bool alignRight = false) {
  // The null test sits here once, so the functions passed as value can take a row by reference and
  // need no test of their own. They are plain function pointers, which is why the lambdas given to
  // CellColumn capture nothing.
  return {csvName, heading, [value](const TSweepLine& line) { return line.row ? value(*line.row) : TCell(); },
          alignRight};
}

// A row without a share gives an empty cell, not a zero that would read as a measured result.
TCell ShareCell(const sweep::TSweepRow& row, double (*of)(const stats::TRatioEstimate&)) {
  return row.shareOfReadBandwidth ? TCell(of(*row.shareOfReadBandwidth)) : TCell();
}

std::vector<TSweepColumn> SweepColumns() {
  using sweep::TSweepRow;
  // Figures whose forms differ have two columns: the exact number has a CSV name and an empty
  // heading, the rounded or worded one a heading and an empty CSV name. Size is an example, as
  // size_bytes in bytes and as size through SizeText. A column with both names uses one value for
  // both forms.
  return {
      {"name", "name", [](const TSweepLine& line) -> TCell { return line.contestant->contestant.name; }},
      {"role", "", [](const TSweepLine& line) -> TCell { return line.contestant->contestant.role; }},
      CellColumn("size_bytes", "", [](const TSweepRow& row) -> TCell { return row.facts.sizeBytes; }),
      CellColumn("", "size", [](const TSweepRow& row) -> TCell { return sweep::SizeText(row.facts.sizeBytes); }, true),
      CellColumn("kind", "kind", [](const TSweepRow& row) -> TCell { return std::string(sweep::KindName(row.facts.kind)); }),
      CellColumn("state", "state",
                 [](const TSweepRow& row) -> TCell { return std::string(sweep::StateName(row.facts.state)); }),
      CellColumn("", "GB/s", [](const TSweepRow& row) -> TCell { return Fixed(row.gigabytesPerSecond.median, 2); }, true),
      CellColumn("", "interval",
                 [](const TSweepRow& row) -> TCell {
                   return Fixed(row.gigabytesPerSecond.interval.low, 2) + " - " +
                          Fixed(row.gigabytesPerSecond.interval.high, 2);
                 },
                 true),
      CellColumn("", "ns/call", [](const TSweepRow& row) -> TCell { return Fixed(row.nsPerCall.median, 1); }, true),
      CellColumn("", "of read bw",
                 [](const TSweepRow& row) -> TCell {
                   // The size limit applies to this column alone; the share_of_read_bandwidth and
                   // share_interval columns carry the figure at smaller sizes too. A text of
                   // exactly 4096 bytes is shown.
                   const bool shown = row.shareOfReadBandwidth && row.facts.sizeBytes >= SHARE_SHOWN_FROM;
                   // The share is kept as a fraction: a median of 0.83 is shown here as "83 %",
                   // while the CSV columns keep 0.83.
                   return shown ? Fixed(row.shareOfReadBandwidth->median * 100, 0) + " %" : std::string();
                 },
                 true),
      CellColumn("gigabytes_per_second", "", [](const TSweepRow& row) -> TCell { return row.gigabytesPerSecond.median; }),
      CellColumn("gigabytes_per_second_interval_low", "",
                 [](const TSweepRow& row) -> TCell { return row.gigabytesPerSecond.interval.low; }),
      CellColumn("gigabytes_per_second_interval_high", "",
                 [](const TSweepRow& row) -> TCell { return row.gigabytesPerSecond.interval.high; }),
      CellColumn("ns_per_call", "", [](const TSweepRow& row) -> TCell { return row.nsPerCall.median; }),
      CellColumn("share_of_read_bandwidth", "",
                 [](const TSweepRow& row) { return ShareCell(row, [](const stats::TRatioEstimate& s) { return s.median; }); }),
      CellColumn("share_interval_low", "", [](const TSweepRow& row) {
        return ShareCell(row, [](const stats::TRatioEstimate& s) { return s.interval.low; });
      }),
      CellColumn("share_interval_high", "", [](const TSweepRow& row) {
        return ShareCell(row, [](const stats::TRatioEstimate& s) { return s.interval.high; });
      }),
      CellColumn("bytes_per_call", "", [](const TSweepRow& row) -> TCell { return row.facts.bytesPerCall; }),
      CellColumn("ceiling_loop", "ceiling set by", [](const TSweepRow& row) -> TCell { return row.ceilingLoop; }),
  };
}

// Which loops the ceiling is the best of, and how often each set it.
std::string CeilingSummary(const sweep::TSweepTimes& times) {
  std::string line = "read bandwidth: in each cell the fastest of the read loops timed in the same rounds (";
  for (std::size_t i = 0; i < times.readLoopNames.size(); ++i) line += (i ? "; " : "") + times.readLoopNames[i];
  line += ")";
  std::string counts;
  // Counts, for one loop name after another, the cells whose readBy equals it. A loop that was
  // fastest nowhere is left out of the counts, though the list in brackets still names it.
  for (const std::string& name : times.readLoopNames) {
    const auto cells = std::count_if(times.readLoop.cells.begin(), times.readLoop.cells.end(),
                                     [&](const sweep::TSweepCellTimes& cell) { return cell.readBy == name; });
    if (cells > 0) counts += (counts.empty() ? "" : ", ") + name + " in " + std::to_string(cells);
  }
  // Two loops A and B that set 5 and 3 cells end the line with "; set by A in 5, B in 3 cells".
  // Without any counted cell the line stops after the bracket.
  return counts.empty() ? line : line + "; set by " + counts + " cells";
}

}  // namespace

// The parse writes straight into options through the references bound here, so the struct must
// outlive the command's parse.
void AddSweepOptions(CLI::App& command, TSweepCommandOptions& options) {
  command.add_flag("--sweep", options.sweep,
                   "Time the entries over text sizes from 16 B to 16 MiB (each four times the last) instead of "
                   "the two sub-benchmarks: patterns of 1 to 64 bytes whose first byte is absent "
                   "(first_absent), copied from the text (from_text) or planted once at its end (at_end), each "
                   "on a warm text, on cold copies spread over twice the last-level cache, and untrained (the "
                   "pairs called in a random order). Beside them plain vector read loops (the widest loads, one, "
                   "two and four streams, prefetching) give the machine's read bandwidth at each size and state, "
                   "the fastest of them in each cell, and every figure is also given as a share of it. "
                   "--repetitions counts the timed batches per cell (default 3)");
  // default_str sets only the text that the help shows. The value used without the option comes
  // from the initialisers of TSweepCommandOptions, so the two must change together: "16M" below
  // stands for 16 << 20 bytes.
  AddValueOption(command, "--min-size", TextSizeValue(), options.smallest, "With --sweep: the smallest text size")
      ->default_str("16");
  AddValueOption(command, "--max-size", TextSizeValue(), options.largest, "With --sweep: the largest text size")
      ->default_str("16M");
  // allow_extra_args(false) makes one --peer take one value. Otherwise the vector option would
  // also swallow the words after it, such as a SELECTION, as further peer keys.
  command
      .add_option("--peer", options.peers,
                  "With --sweep: a library search timed beside the entries: memmem (glibc), string_view "
                  "(std::string_view::find), horspool (std::boyer_moore_horspool_searcher), naive (a byte loop), "
                  "or all (the first three). May be given several times; without SELECTION or --all, no built-in "
                  "entry is swept")
      ->allow_extra_args(false)
      ->check(CLI::IsMember(PeerKeys()))
      ->type_name("PEER");
  // This option has no default_str because its default depends on the machine: coldMemory stays
  // empty when the option is not given, and RunSweepBench then works out the size.
  AddValueOption(command, "--cold-memory", MemorySizeValue(), options.coldMemory,
                 "With --sweep: the memory the cold state spreads each text's copies over, more than the "
                 "last-level cache (default twice the last-level cache)");
  AddValueOption(command, "--batch", BatchValue(), options.batchSeconds,
                 "With --sweep: seconds one timed batch of calls lasts")
      ->default_str("0.02");
}

void RefuseMeaninglessSweepOptions(const CLI::App& command, const TSweepCommandOptions& options) {
  // The names repeat those registered in AddSweepOptions, apart from --sweep itself. An option
  // added there belongs in this list too, or it would be ignored without a word when --sweep is
  // missing.
  for (const char* option : {"--min-size", "--max-size", "--peer", "--cold-memory", "--batch"})
    RefuseMeaningless(command, option, options.sweep, "without --sweep");
}

// Needs one index per contestant, in the order of times.contestants; an index without a value
// marks a contestant that is no built-in entry.
TResultTable SweepResultTable(const sweep::TSweepTimes& times, const std::vector<std::optional<std::size_t>>& indices,
                              std::size_t lastLevelCacheBytes) {
  TTableBuilder<TSweepLine> builder(results::TDocumentKind::Sweep, SweepColumns());
  TResultTable& table = builder.Table();
  const auto addEntry = [&](const sweep::TSweepContestantTimes& contestant, std::optional<std::size_t> index) {
    results::TSweepEntry entry{contestant.contestant.name, contestant.contestant.role, index,
                               contestant.failure.has_value(), contestant.failure, {}, {}};
    if (!contestant.contestant.library.empty()) entry.library = contestant.contestant.library;
    // The read loop passes through here as well and is then measured against itself. The vector is
    // complete before the loop takes addresses of its rows, so those pointers stay valid until
    // addEntry returns.
    const std::vector<sweep::TSweepRow> cells = sweep::SweepRows(contestant, times.readLoop);
    for (const sweep::TSweepRow& row : cells) {
      entry.rows.push_back(CellFields(row));
      builder.AddLine({&contestant, &row});
    }
    // A contestant can fail after some of its cells were timed. Its failure line therefore follows
    // the rows it has instead of replacing them.
    if (contestant.failure) builder.AddLine({&contestant, nullptr}, {"failed: " + *contestant.failure});
    // The entry becomes JSON only here, after its rows were added; a row pushed later would be
    // missing from the document.
    table.entries.push_back(results::ObjectJson(entry));
  };
  // The read loop comes first as the reference for the lines below it, and has no index because it
  // is not part of the selection.
  addEntry(times.readLoop, std::nullopt);
  // at() throws when there are fewer indices than contestants, where plain indexing would read
  // past the end.
  for (std::size_t i = 0; i < times.contestants.size(); ++i) addEntry(times.contestants[i], indices.at(i));

  const sweep::TSweepOptions& options = times.options;
  table.summary.push_back("GB/s: the bytes a search must look at (up to its match, else the whole text) per "
                          "second, median of " + std::to_string(options.repetitions) +
                          " timed batches with the interval of the median");
  // The size comes from the constant that the column tests, so the explanation cannot drift from
  // what is shown.
  table.summary.push_back("of read bw: the share of the read bandwidth's GB/s (over the same texts in the same "
                          "state, batch by batch), shown from " + sweep::SizeText(SHARE_SHOWN_FROM) + " on");
  table.summary.push_back(CeilingSummary(times));
  table.summary.push_back("cold: copies of each text spread over " + sweep::SizeText(options.coldBytes) +
                          " or more (the last-level cache holds " + sweep::SizeText(lastLevelCacheBytes) + ")");
  // Filled by position as well. The pattern lengths are copied from the fixed array through its
  // begin and end, so a change to that array reaches the document without an edit here.
  const results::TSweepSettings settings{options.sizes,
                                        {std::begin(sweep::PATTERN_LENGTHS), std::end(sweep::PATTERN_LENGTHS)},
                                        options.repetitions,
                                        options.seed,
                                        options.batchSeconds,
                                        options.coldBytes,
                                        lastLevelCacheBytes,
                                        times.readLoopLoads,
                                        times.readLoopNames};
  results::AddToContext(table.context, results::TSweepContext{settings});
  // table is a reference to the builder's own table, so a plain return would copy it. The move
  // empties the builder's table, which is not used again.
  return std::move(table);
}

// Returns the exit code of a finished run. Unusable options and system failures leave as
// exceptions instead, so that the caller prints the message and picks the code.
int RunSweepBench(const TSelection& selection, const TExternalRun& externals, const TSweepCommandOptions& options,
                  unsigned repetitions, uint64_t seed, const TOutputOptions& output,
                  const TProgressOptions& progressOptions) {
  engine::TSweepPlan plan;
  try {
    // SweepSizes reports limits it cannot use as std::invalid_argument. Turned into a UsageError,
    // this ends with the usage exit code rather than the one for system errors.
    plan.options.sizes = sweep::SweepSizes(options.smallest, options.largest);
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
  const std::size_t cache = sweep::LastLevelCacheBytes();
  // Copies that fit in the cache would be measured warm under the name cold.
  if (options.coldMemory && *options.coldMemory <= cache)
    throw UsageError("--cold-memory " + sweep::SizeText(*options.coldMemory) + " is no more than the last-level cache (" +
                     sweep::SizeText(cache) + "): cold copies must be spread over more");
  plan.options.repetitions = repetitions;
  plan.options.seed = seed;
  plan.options.batchSeconds = options.batchSeconds;
  // With a last-level cache of 32 MiB and no option, the copies spread over 64 MiB. A given value
  // is above the cache size by now, since an equal or smaller one was refused.
  plan.options.coldBytes = options.coldMemory.value_or(2 * cache);
  // --timeout bounds each cell in the loaded candidates' child.
  plan.cellTimeout = externals.timeout;

  // Grows by one with each contestant or candidate put into the plan. Entries 3 and 7, one peer
  // and one loaded candidate give {3, 7, none, none}; a push left out would shift the later
  // indices to the wrong contestant.
  std::vector<std::optional<std::size_t>> indices;
  for (std::size_t i = 0; i < selection.entries.size(); ++i) {
    plan.contestants.push_back({selection.entries[i].name, selection.entries[i].function, "entry"});
    indices.push_back(selection.indices[i]);
  }
  for (sweep::TSweepContestant& peer : ChosenPeers(options.peers)) {
    plan.contestants.push_back(std::move(peer));
    indices.push_back(std::nullopt);
  }
  // A loaded candidate that declined to run here is named, never timed.
  std::vector<std::string> skipped;
  for (std::size_t i = 0; i < externals.candidates.size(); ++i) {
    // Probes and candidates run in parallel, one probe per candidate. A skipped candidate adds
    // neither a plan item nor an index, which keeps the positions after it aligned.
    if (!externals.probes[i].skipReason.empty()) {
      skipped.push_back(externals.candidates[i].name + " skipped: " + externals.probes[i].skipReason);
      continue;
    }
    plan.candidates.push_back(externals.candidates[i]);
    indices.push_back(std::nullopt);
  }

  // Declared outside the block because the table needs it afterwards, while the progress display
  // ends with the block, before any result is written.
  engine::TSweepRun swept;
  {
    TProgress progress(progressOptions, "sweeping");
    try {
      swept = engine::RunSweep(plan, [&](std::size_t done, std::size_t total, const std::string& cell) {
        progress.Show(done, total, cell);
      });
    } catch (const engine::TCandidatesFailed& failed) {
      // The progress display is finished first so that the reasons do not run into it on the
      // terminal. No table is delivered in this case.
      progress.Finish();
      for (const std::string& reason : failed.Reasons()) std::fprintf(stderr, "quarvel-cli: %s\n", reason.c_str());
      return EXIT_VALIDATION_FAILED;
    } catch (const engine::TSystemFailure& error) {
      throw SystemError(error.what());
    }
    progress.Finish();
  }
  TResultTable table = SweepResultTable(swept.times, indices, cache);
  // The notes on skipped candidates, the noise warnings and the isolation have to be in the table
  // before DeliverResults writes it.
  for (const std::string& line : skipped) table.summary.push_back(line);
  AddNoiseWarnings(table, swept.run, output);
  AddIsolation(table, externals);
  DeliverResults(table, output);
  // Looked at only after delivery: a failed contestant changes the exit code, but the timings of
  // the others still reach the user.
  for (const sweep::TSweepContestantTimes& contestant : swept.times.contestants)
    if (contestant.failure) return EXIT_VALIDATION_FAILED;
  return EXIT_ALL_PASSED;
}

}  // namespace quarvel::cli
