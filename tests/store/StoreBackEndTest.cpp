// The store on each back end: idempotent import, size sweeps stored and read
// back whole, a store of the first schema brought up to date, rankings
// computed by hand, eight importers at once, and bad stores that change
// nothing. The
// PostgreSQL cases run on the test server (scripts/store-test-postgres.sh,
// started by the suite's fixture or by scripts/test.sh) and skip where none
// runs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "store/CumulativeFileReader.h"
#include "store/JsonResultReader.h"
#include "store/Ranking.h"
#include "store/Schema.h"
#include "store/StoreLocation.h"
#include "support/StoreFixtures.h"
#include "support/SweepResults.h"
#include "support/TemporaryFolder.h"

namespace quarvel::testing {
namespace {

using store::TOpenMode;
using store::TValue;

std::string BackEndName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

const TFixtureMachine FIRST{"Blended_SSE2_Intel_F6_M15", "Intel(R) Core(TM)2 CPU 6600 (GenuineIntel, type 0, family 6, "
                                                         "model F, stepping 6), 2394.1 MHz, 2 CPU cores, 1 physical CPUs"};
const TFixtureMachine SECOND{"Blended_SSE2_Intel_F6_M15", "Intel(R) Core(TM)2 CPU E6750 (GenuineIntel, type 0, family 6, "
                                                          "model F, stepping B), 2666.0 MHz, 2 CPU cores, 1 physical CPUs"};
const TFixtureMachine THIRD{"Yonah", "Genuine Intel(R) CPU T2300 (GenuineIntel, type 0, family 6, model E, stepping 8), "
                                     "1662.5 MHz, 2 CPU cores, 1 physical CPUs"};

class StoreBackEnd : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string whyNot;
    backEnd_ = NewTestStore(GetParam(), whyNot);
    if (!backEnd_) GTEST_SKIP() << whyNot;
  }

  store::TResultsStore Open() { return store::TResultsStore(store::ConnectStore(backEnd_->Location(), TOpenMode::CreateIfMissing)); }

  // Imports a cumulative file's text under its name.
  store::TImportOutcome Import(store::TResultsStore& results, const std::string& name, const std::string& text,
                               const std::string& label = {}) {
    return results.ImportFile(store::ReadCumulativeFile(name, text, "1.6.4"), label);
  }

  std::int64_t Count(store::TResultsStore& results, const std::string& table) {
    return store::IntegerOf(results.Connection().Query("SELECT COUNT(*) FROM " + table, {}).at(0).at(0));
  }

  std::unique_ptr<TTestStore> backEnd_;
};

TEST_P(StoreBackEnd, ImportingAgainAddsNothingAndAGrownFileOnlyItsNewBlocks) {
  store::TResultsStore results = Open();
  const std::string first = BenchmarkBlock(FIRST, "12/25/26 18:23:01", {{"PosEx_RTLFixed", 300}, {"PosEx_Vell_IA32_6_a", 120}});
  const std::string second = BenchmarkBlock(FIRST, "12/26/26 18:23:01", {{"PosEx_RTLFixed", 310}, {"PosEx_Vell_IA32_6_a", 125}});
  const std::string name = BenchmarkFileName(FIRST);

  EXPECT_EQ(Import(results, name, first).addedRuns, 1);
  const store::TImportOutcome again = Import(results, name, first);
  EXPECT_EQ(again.addedRuns, 0);
  EXPECT_EQ(again.knownRuns, 1);
  // The window rewrites an LF file with CR LF: still the same block.
  std::string lfOnly;
  for (char c : first)
    if (c != '\r') lfOnly += c;
  EXPECT_EQ(Import(results, name, lfOnly).addedRuns, 0);
  const store::TImportOutcome grown = Import(results, name, first + second);
  EXPECT_EQ(grown.addedRuns, 1);
  EXPECT_EQ(grown.knownRuns, 1);
  EXPECT_EQ(Count(results, "runs"), 2);
  EXPECT_EQ(Count(results, "results"), 4);
  EXPECT_EQ(Count(results, "machines"), 1);
  // Another clock reading is the same machine.
  EXPECT_EQ(results.Machines().at(0).cpuName,
            "Intel(R) Core(TM)2 CPU 6600 (GenuineIntel, type 0, family 6, model F, stepping 6), 2 CPU cores, 1 physical CPUs");
}

// A cell as text, so that two lists of cells compare in one expectation
// whatever their order.
std::multiset<std::string> CellTexts(const store::TSweepContestantFigures& contestant) {
  std::multiset<std::string> texts;
  for (const store::TSweepCell& cell : contestant.cells) {
    std::ostringstream text;
    text.precision(17);
    text << cell.sizeBytes << ' ' << cell.kind << ' ' << cell.state << ' ' << cell.gigabytesPerSecond.median << ' '
         << cell.gigabytesPerSecond.low << ' ' << cell.gigabytesPerSecond.high << ' ' << cell.nsPerCall.median << ' '
         << cell.nsPerCall.low << ' ' << cell.nsPerCall.high;
    if (const auto& share = cell.shareOfReadBandwidth)
      text << ' ' << share->median << ' ' << share->low << ' ' << share->high;
    texts.insert(text.str());
  }
  return texts;
}

TEST_P(StoreBackEnd, ASweepIsStoredOnceAndReadBackAsItsFileHoldsIt) {
  store::TResultsStore results = Open();
  const std::vector<TSweepEntryFixture> entries = {
      {"read bandwidth (AVX2 loads)", "read_bandwidth",
       {{4096, "first_absent", "warm", 80}, {4096, "at_end", "cold", 20}, {16, "from_text", "untrained", 3}}},
      {"PosEx_Pirl_SSE2_1_a", "entry", {{4096, "first_absent", "warm", 40}, {16, "from_text", "untrained", 1.5}}},
      {"PosEx_Broken_a", "entry", {}, "wrong position at 16 B, from_text, warm"},
  };
  const store::TImportedRun first = store::ReadJsonResult("sweep.json", SweepResultsJson(entries), "1.6.4");
  const store::TImportedRun later =
      store::ReadJsonResult("later.json", SweepResultsJson(entries, "2026-12-26T08:00:00+00:00"), "1.6.4");

  EXPECT_EQ(results.ImportFile({first}, {}).addedRuns, 1);
  const store::TImportOutcome again = results.ImportFile({first}, {});
  EXPECT_EQ(again.addedRuns, 0);
  EXPECT_EQ(again.knownRuns, 1);
  EXPECT_EQ(results.ImportFile({later}, {}).addedRuns, 1);
  EXPECT_EQ(Count(results, "sweeps"), 2);
  EXPECT_EQ(Count(results, "sweep_cells"), 2 * 5);
  // A sweep is neither a benchmark nor a validation run.
  EXPECT_EQ(Count(results, "runs"), 0);
  EXPECT_TRUE(results.Figures(store::TFigureKind::TimePerCallNs).empty());

  const std::vector<store::TStoredSweep> sweeps = results.Sweeps();
  ASSERT_EQ(sweeps.size(), 2u);
  EXPECT_EQ(sweeps[0].sourceFile, "sweep.json");
  EXPECT_EQ(sweeps[0].runTime, "2026-12-25T21:00:00Z");
  EXPECT_EQ(sweeps[1].sourceFile, "later.json");
  EXPECT_EQ(sweeps[0].machineId, sweeps[1].machineId);
  const std::vector<store::TStoredMachine> machines = results.Machines();
  ASSERT_EQ(machines.size(), 1u);
  EXPECT_EQ(machines[0].id, sweeps[0].machineId);
  EXPECT_EQ(machines[0].sweeps, 2);
  EXPECT_EQ(machines[0].benchmarkRuns, 0);
  EXPECT_EQ(machines[0].firstRun, "2026-12-25T21:00:00Z");
  EXPECT_EQ(machines[0].lastRun, "2026-12-26T08:00:00Z");
  const store::TSweepFigures& stored = sweeps[0].figures;
  EXPECT_EQ(stored.repetitions, 3);
  EXPECT_EQ(stored.coldBytes, 64 << 20);
  EXPECT_EQ(stored.lastLevelCacheBytes, 32 << 20);
  EXPECT_EQ(stored.readLoopLoads, "AVX2");
  ASSERT_EQ(stored.contestants.size(), first.sweep.contestants.size());
  for (std::size_t i = 0; i < stored.contestants.size(); ++i) {
    const store::TSweepContestantFigures& expected = first.sweep.contestants[i];
    EXPECT_EQ(stored.contestants[i].name, expected.name);
    EXPECT_EQ(stored.contestants[i].role, expected.role);
    EXPECT_EQ(stored.contestants[i].failure, expected.failure);
    EXPECT_EQ(CellTexts(stored.contestants[i]), CellTexts(expected)) << expected.name;
  }
}

// A store the previous program wrote (schema 1, no sweeps) gains the sweep
// tables on first use and keeps its runs.
TEST_P(StoreBackEnd, AStoreOfTheFirstSchemaGainsSweepsAndKeepsItsRuns) {
  {
    auto connection = store::ConnectStore(backEnd_->Location(), TOpenMode::CreateIfMissing);
    store::MigrateStore(*connection, 1);
    ASSERT_EQ(store::SchemaVersionOf(*connection), 1);
    ASSERT_FALSE(connection->HasTable("sweeps"));
    store::TWriteTransaction transaction(*connection, false);
    const TValue machine = connection
                               ->Query("INSERT INTO machines (machine_key, processor_class, target_class, cpu_name) "
                                       "VALUES ('cpu:Yonah|T2300', 'Yonah', 'Yonah', 'T2300') RETURNING id",
                                       {})
                               .at(0)
                               .at(0);
    const TValue run = connection
                           ->Query("INSERT INTO runs (machine_id, content_hash, kind, source_file, block_number, "
                                   "program, version, compiler_settings, os, cpu, cpu_extensions, date_text, "
                                   "imported_at) VALUES (?1, 'hash', 'benchmark', 'f.txt', 1, 'quarvel', '1.6.4', '', "
                                   "'', 'T2300', '', 'd', 'now') RETURNING id",
                                   {machine})
                           .at(0)
                           .at(0);
    connection->Query("INSERT INTO results (run_id, position, entry, alignment_digit, figure_kind, figure, failed) "
                      "VALUES (?1, 1, 'PosEx_RTLFixed', '0', 'score', 300, 0)",
                      {run});
    transaction.Commit();
  }
  store::TResultsStore results = Open();
  EXPECT_EQ(store::SchemaVersionOf(results.Connection()), store::LatestSchemaVersion());
  ASSERT_EQ(results.Machines().size(), 1u);
  EXPECT_EQ(results.Machines()[0].benchmarkRuns, 1);
  const std::vector<store::TStoredResult> history = results.History("PosEx_RTLFixed");
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].figure, 300);
  const std::string sweep = SweepResultsJson({{"glibc memmem", "peer", {{64, "at_end", "warm", 2}}}});
  EXPECT_EQ(results.ImportFile({store::ReadJsonResult("s.json", sweep, "1.6.4")}, {}).addedRuns, 1);
  EXPECT_EQ(results.Sweeps().size(), 1u);
}

TEST_P(StoreBackEnd, LabelsTellApartMachinesOfOneProcessor) {
  store::TResultsStore results = Open();
  Import(results, BenchmarkFileName(FIRST), BenchmarkBlock(FIRST, "12/25/26 18:23:01", {{"PosEx_RTLFixed", 300}}), "lab-1");
  Import(results, BenchmarkFileName(FIRST), BenchmarkBlock(FIRST, "12/25/26 18:24:01", {{"PosEx_RTLFixed", 300}}), "lab-2");
  const auto machines = results.Machines();
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[0].DisplayName(), "lab-1");
  EXPECT_EQ(machines[1].DisplayName(), "lab-2");
}

// Three machines of two classes, an entry missing on one machine, a failed
// validation on one; the expected figures are worked out by hand.
TEST_P(StoreBackEnd, RanksAsComputedByHand) {
  store::TResultsStore results = Open();
  // FIRST: medians over three runs E1 110, E2 190, E3 300; best 110.
  Import(results, BenchmarkFileName(FIRST),
         BenchmarkBlock(FIRST, "12/25/26 10:00:00", {{"E1_a", 100}, {"E2_a", 200}, {"E3_a", 300}}) +
             BenchmarkBlock(FIRST, "12/25/26 11:00:00", {{"E1_a", 120}, {"E2_a", 180}, {"E3_a", 330}}) +
             BenchmarkBlock(FIRST, "12/25/26 12:00:00", {{"E1_a", 110}, {"E2_a", 190}, {"E3_a", 280}}));
  // SECOND: E3 missing; best 40; E2 failed validation here.
  Import(results, BenchmarkFileName(SECOND), BenchmarkBlock(SECOND, "12/25/26 10:00:00", {{"E1_a", 50}, {"E2_a", 40}}));
  Import(results, ValidationFileName(SECOND),
         ValidationBlock(SECOND, "12/25/26 09:00:00", {{"E1_a", "Passed"}, {"E2_a", "Failed"}, {"E3_a", "Passed"}}));
  // THIRD, alone in its class: ratios E1 3, E2 1, E3 2.
  Import(results, BenchmarkFileName(THIRD), BenchmarkBlock(THIRD, "12/25/26 10:00:00", {{"E1_a", 30}, {"E2_a", 10}, {"E3_a", 20}}));
  // A failed benchmark (the window's 9999 line) counts nowhere.
  std::string failed = BenchmarkBlock(THIRD, "12/25/26 11:00:00", {});
  failed.insert(failed.size() - 2, "E1_a\t0\t9999\t9999\t9999\r\n");
  Import(results, BenchmarkFileName(THIRD), failed);

  const auto rank = [&results](const store::TRankingRequest& request) {
    return store::RankClasses(results.Machines(), results.Figures(store::TFigureKind::Score), results.Verdicts(),
                              results.FailedBenchmarks(), request);
  };
  const auto rankings = rank({store::TClassBy::Processor, {}, false});
  ASSERT_EQ(rankings.size(), 2u);
  // E2 failed validation on SECOND: left out. E3 shares FIRST with the
  // leader E1 only: ranked by its ratio there, on its one machine.
  const store::TClassRanking& intel = rankings[0];
  EXPECT_EQ(intel.className, "Blended_SSE2_Intel_F6_M15");
  EXPECT_EQ(intel.machineIds.size(), 2u);
  EXPECT_EQ(intel.leader, "E1_a");
  ASSERT_EQ(intel.entries.size(), 2u);
  EXPECT_EQ(intel.entries[0].name, "E1_a");
  EXPECT_EQ(intel.entries[0].rank, 1);
  EXPECT_EQ(intel.entries[0].machines, 2);
  EXPECT_NEAR(*intel.entries[0].ratio, 1.0, 1e-12);
  EXPECT_EQ(intel.entries[1].name, "E3_a");
  EXPECT_EQ(intel.entries[1].rank, 2);
  EXPECT_EQ(intel.entries[1].machines, 1);
  EXPECT_NEAR(*intel.entries[1].ratio, 300.0 / 110.0, 1e-12);
  ASSERT_EQ(intel.failed.size(), 1u);
  EXPECT_EQ(intel.failed[0].name, "E2_a");
  EXPECT_EQ(intel.failed[0].failedValidations, 1);
  EXPECT_FALSE(intel.failed[0].rank);

  // Ranked all the same on request: E1 and E2 on both machines give the
  // geometric mean of their ratios; E3 is set against E1's fitted level on
  // FIRST.
  const auto withFailed = rank({store::TClassBy::Processor, "Blended_SSE2_Intel_F6_M15", true});
  ASSERT_EQ(withFailed.size(), 1u);
  const std::vector<store::TRankedEntry>& all = withFailed[0].entries;
  ASSERT_EQ(all.size(), 3u);
  const double e2 = std::sqrt(190.0 / 110.0 * 40.0 / 50.0);
  EXPECT_EQ(all[0].name, "E1_a");
  EXPECT_NEAR(*all[0].ratio, 1.0, 1e-12);
  EXPECT_EQ(all[1].name, "E2_a");
  EXPECT_NEAR(*all[1].ratio, e2, 1e-9);
  EXPECT_NEAR(*all[1].ratioLow, 40.0 / 50.0, 1e-9);
  EXPECT_NEAR(*all[1].ratioHigh, 190.0 / 110.0, 1e-9);
  EXPECT_EQ(all[1].failedValidations, 1);
  EXPECT_EQ(all[2].name, "E3_a");
  EXPECT_NEAR(*all[2].ratio, 300.0 / std::exp((std::log(110.0) + std::log(190.0) - std::log(e2)) / 2), 1e-9);
  EXPECT_EQ(withFailed[0].failed.size(), 1u);

  // THIRD, alone in its class: E1's failed benchmark leaves it out.
  const store::TClassRanking& yonah = rankings[1];
  EXPECT_EQ(yonah.className, "Yonah");
  const std::vector<std::pair<std::string, double>> expected = {{"E2_a", 1.0}, {"E3_a", 2.0}};
  ASSERT_EQ(yonah.entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(yonah.entries[i].name, expected[i].first);
    EXPECT_EQ(yonah.entries[i].rank, static_cast<int>(i) + 1);
    EXPECT_NEAR(*yonah.entries[i].ratio, expected[i].second, 1e-12);
  }
  ASSERT_EQ(yonah.failed.size(), 1u);
  EXPECT_EQ(yonah.failed[0].name, "E1_a");
  EXPECT_EQ(yonah.failed[0].failedBenchmarks, 1);

  // The medians the imports keep rank alike, and so do the figures of a
  // machine whose medians were not rebuilt (an import that ended first).
  const auto fromMedians = [&results](const store::TRankingRequest& request) {
    return store::RankClasses(results.Machines(), results.Medians(store::TFigureKind::Score), results.Verdicts(),
                              results.FailedBenchmarks(), request);
  };
  for (int state = 0; state < 2; ++state) {
    const auto again = fromMedians({store::TClassBy::Processor, {}, true});
    const auto direct = rank({store::TClassBy::Processor, {}, true});
    ASSERT_EQ(again.size(), direct.size());
    for (std::size_t c = 0; c < again.size(); ++c) {
      ASSERT_EQ(again[c].entries.size(), direct[c].entries.size());
      for (std::size_t e = 0; e < again[c].entries.size(); ++e) {
        EXPECT_EQ(again[c].entries[e].name, direct[c].entries[e].name);
        EXPECT_NEAR(*again[c].entries[e].ratio, *direct[c].entries[e].ratio, 1e-12);
        EXPECT_EQ(again[c].entries[e].runs, direct[c].entries[e].runs);
      }
    }
    results.Connection().Query("DELETE FROM median_marks", {});
  }

  const auto byTarget = rank({store::TClassBy::Target, "Blended_SSE2", false});
  ASSERT_EQ(byTarget.size(), 1u);
  EXPECT_EQ(byTarget[0].className, "Blended_SSE2");
  EXPECT_EQ(byTarget[0].entries[0].name, "E1_a");
}

// A fleet where one machine lacks the fastest entry: every entry is ranked
// with its machine count, the leader at 1 although one machine has none of
// it, and the ratios are those the figures were made with.
TEST_P(StoreBackEnd, EntriesMeasuredOnSomeMachinesAreRankedAgainstTheLeader) {
  store::TResultsStore results = Open();
  const TFixtureMachine fourth{FIRST.processorClass, "Fourth CPU (GenuineIntel, type 0, family 6, model F), 3000.0 MHz"};
  // Every machine's figures are one scale of A 100, B 150, C 300.
  Import(results, BenchmarkFileName(FIRST), BenchmarkBlock(FIRST, "12/25/26 10:00:00", {{"A_a", 100}, {"B_a", 150}, {"C_a", 300}}));
  Import(results, BenchmarkFileName(SECOND), BenchmarkBlock(SECOND, "12/25/26 10:00:00", {{"A_a", 200}, {"B_a", 300}, {"C_a", 600}}));
  Import(results, BenchmarkFileName(fourth), BenchmarkBlock(fourth, "12/25/26 10:00:00", {{"B_a", 90}, {"C_a", 180}}));
  const auto rankings = store::RankClasses(results.Machines(), results.Figures(store::TFigureKind::Score),
                                           results.Verdicts(), results.FailedBenchmarks(), {});
  ASSERT_EQ(rankings.size(), 1u);
  EXPECT_EQ(rankings[0].leader, "A_a");
  const std::vector<std::tuple<std::string, int, double>> expected = {{"A_a", 2, 1.0}, {"B_a", 3, 1.5}, {"C_a", 3, 3.0}};
  ASSERT_EQ(rankings[0].entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const store::TRankedEntry& entry = rankings[0].entries[i];
    EXPECT_EQ(entry.name, std::get<0>(expected[i]));
    EXPECT_EQ(entry.rank, static_cast<int>(i) + 1);
    EXPECT_EQ(entry.machines, std::get<1>(expected[i]));
    EXPECT_NEAR(*entry.ratio, std::get<2>(expected[i]), 1e-9) << entry.name;
    EXPECT_NEAR(*entry.ratioLow, std::get<2>(expected[i]), 1e-9) << entry.name;
    EXPECT_NEAR(*entry.ratioHigh, std::get<2>(expected[i]), 1e-9) << entry.name;
  }
}

// Eight importers at once, each with files the others import too and one
// of its own: every block is stored once, none is lost.
TEST_P(StoreBackEnd, EightImportersAtOnceLoseAndDuplicateNothing) {
  constexpr int IMPORTERS = 8;
  constexpr int SHARED_FILES = 6;
  std::vector<std::string> shared;
  for (int file = 0; file < SHARED_FILES; ++file) {
    std::string text;
    for (int block = 0; block < 4; ++block)
      text += BenchmarkBlock(FIRST, "12/2" + std::to_string(block) + "/26 1" + std::to_string(file) + ":00:00",
                             {{"PosEx_RTLFixed", 300 + file}, {"PosEx_Vell_IA32_6_a", 100 + block}});
    shared.push_back(text);
  }
  const std::string location = backEnd_->Location();
  std::vector<std::string> failures(IMPORTERS);
  std::vector<std::thread> importers;
  for (int importer = 0; importer < IMPORTERS; ++importer)
    importers.emplace_back([&, importer] {
      try {
        store::TResultsStore results(store::ConnectStore(location, TOpenMode::CreateIfMissing));
        const TFixtureMachine own{"Class" + std::to_string(importer), FIRST.cpu};
        results.ImportFile(store::ReadCumulativeFile(BenchmarkFileName(own),
                                                     BenchmarkBlock(own, "12/25/26 10:00:00", {{"PosEx_RTLFixed", 100}}),
                                                     "1.6.4"),
                           {});
        for (int file = 0; file < SHARED_FILES; ++file) {
          const std::string& text = shared[(file + importer) % SHARED_FILES];
          results.ImportFile(store::ReadCumulativeFile(BenchmarkFileName(FIRST), text, "1.6.4"), {});
        }
      } catch (const std::exception& error) {
        failures[importer] = error.what();
      }
    });
  for (std::thread& importer : importers) importer.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");

  store::TResultsStore results = Open();
  EXPECT_EQ(Count(results, "runs"), IMPORTERS + SHARED_FILES * 4);
  EXPECT_EQ(Count(results, "results"), IMPORTERS + SHARED_FILES * 4 * 2);
  EXPECT_EQ(Count(results, "machines"), IMPORTERS + 1);
  EXPECT_EQ(store::IntegerOf(results.Connection().Query("SELECT COUNT(DISTINCT content_hash) FROM runs", {}).at(0).at(0)),
            IMPORTERS + SHARED_FILES * 4);
  EXPECT_EQ(store::SchemaVersionOf(results.Connection()), store::LatestSchemaVersion());
  EXPECT_EQ(Count(results, "store_migrations"), store::LatestSchemaVersion());
}

TEST_P(StoreBackEnd, AStoreOfALaterSchemaIsRefusedUntouched) {
  {
    store::TResultsStore results = Open();
    Import(results, BenchmarkFileName(FIRST), BenchmarkBlock(FIRST, "12/25/26 18:23:01", {{"PosEx_RTLFixed", 300}}));
    results.Connection().Query("INSERT INTO store_migrations (version, description, applied_at) VALUES (?1, ?2, ?3)",
                               {std::int64_t{99}, std::string("from a later program"), std::string("2030-01-01")});
  }
  try {
    Open();
    FAIL() << "a store of schema 99 was opened";
  } catch (const store::TStoreError& error) {
    EXPECT_NE(std::string(error.what()).find("schema version 99, later than this program knows"), std::string::npos)
        << error.what();
  }
  auto connection = store::ConnectStore(backEnd_->Location(), TOpenMode::ExistingOnly);
  EXPECT_EQ(store::IntegerOf(connection->Query("SELECT COUNT(*) FROM runs", {}).at(0).at(0)), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryBackEnd, StoreBackEnd, ::testing::ValuesIn(StoreBackEndNames()), BackEndName);

TEST(StoreLocations, AFileThatIsNoDatabaseIsRefusedAndKept) {
  TemporaryFolder folder;
  const std::string notes = "These are my notes, not a database.\n" + std::string(5000, 'x');
  WriteBytes("notes.db", notes);
  for (const TOpenMode mode : {TOpenMode::CreateIfMissing, TOpenMode::ExistingOnly}) {
    try {
      store::TResultsStore results(store::ConnectStore("notes.db", mode));
      FAIL() << "a text file was opened as a store";
    } catch (const store::TStoreError& error) {
      EXPECT_NE(std::string(error.what()).find("results store \"notes.db\": file is not a database"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_EQ(ReadBytes("notes.db"), notes);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"notes.db"});
}

TEST(StoreLocations, AMissingStoreIsCreatedOnlyForImports) {
  TemporaryFolder folder;
  EXPECT_THROW(store::ConnectStore("none.db", TOpenMode::ExistingOnly), store::TStoreError);
  EXPECT_FALSE(Exists("none.db"));
  store::ConnectStore("deep/er/new.db", TOpenMode::CreateIfMissing);
  EXPECT_TRUE(Exists("deep/er/new.db"));
}

TEST(StoreLocations, AnUnreachableServerIsNamedWithItsPasswordMasked) {
  // Port 1 of this machine's loopback address: refused at once.
  const std::string url = "postgresql://quarvel:s3cret-word@127.0.0.1:1/results?connect_timeout=5";
  try {
    store::ConnectStore(url, TOpenMode::CreateIfMissing);
    FAIL() << "connected to port 1";
  } catch (const store::TStoreError& error) {
    const std::string message = error.what();
    EXPECT_TRUE(message.starts_with("cannot reach the results store postgresql://quarvel:***@127.0.0.1:1/results"))
        << message;
    EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
  }
}

TEST(StoreLocations, PasswordsAreMaskedWhereverTheUrlHoldsThem) {
  struct TCase {
    const char* location;
    const char* masked;
    const char* password;
  } cases[] = {
      {"postgresql://user:pa%40ss@host:5432/db", "postgresql://user:***@host:5432/db", "pa@ss"},
      {"postgres://user@host/db?password=secret&sslmode=require", "postgres://user@host/db?password=***&sslmode=require",
       "secret"},
      {"postgresql:///db?host=/run/postgresql", "postgresql:///db?host=/run/postgresql", ""},
      {"postgresql://a:b@h/db?password=c", "postgresql://a:***@h/db?password=***", "c"},
      {"results/my:file@x.db", "results/my:file@x.db", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(store::MaskedLocation(c.location), c.masked);
    if (store::IsServerLocation(c.location)) {
      EXPECT_EQ(store::PasswordOf(c.location), c.password) << c.location;
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
