// The JSON of Google Benchmark's programs: every round a repetition, the
// aggregates as its own programs compute them, failures as error rows, and
// the context tracking tools read.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/ResultWriters.h"
#include "harness/BenchmarkMeasurement.h"
#include "results/BenchDocument.h"

namespace quarvel::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Writes small hand-built tables in the gbench form, parses the text back and looks the rows up by
// name. MachineContext is handed over as a callback with fixed values, so the date can be compared
// exactly. RepeatedTable, with one timed and one failed entry, feeds the tests of rounds,
// aggregates, errors and context, while the single-run test builds its own table.
ordered_json MachineContext() {
  results::TMachineContext machine;
  machine.program = "quarvel-cli";
  machine.version = "1.6.4";
  machine.cpu = "a processor, 2596.1 MHz";
  machine.dateTime = "2027-01-04T20:00:00+00:00";
  return results::ObjectJson(machine);
}

// Parsing throws on malformed text, so each test also checks that the output is valid JSON. The
// plain json type does not keep the order of members, so no test here can depend on it.
json Written(const cli::TResultTable& table) {
  return json::parse(cli::ResultWriter("gbench").write(table, MachineContext));
}

cli::TResultTable RepeatedTable() {
  cli::TResultTable table;
  table.kind = results::TDocumentKind::Benchmark;
  table.context["repetitions"] = 3;
  table.context["clock"] = "thread";
  results::TRepeatedBenchEntry timed;
  timed.name = "PosEx_Vell_IA32_6_a";
  timed.rank = 1;
  timed.repetitions = 3;
  results::TRoundFigures rounds;
  // Mean and median are both 11. The deviations -1, 1 and 0 give a sample variance of 2 / (3 - 1)
  // = 1, hence a stddev of 1 and a cv of 1/11; dividing by 3 would give a stddev of about 0.816.
  rounds.entryNs = {10, 12, 11};
  rounds.ratio = {0.5, 0.6, 0.55};
  timed.samples = rounds;
  results::TRepeatedBenchEntry failed;
  failed.name = "PosEx";
  failed.failed = true;
  failed.failure = "wrong result in pair 5";
  table.entries = {results::ObjectJson(timed), results::ObjectJson(failed)};
  return table;
}

// The whole name has to match, so PosEx does not also pick up PosEx_Vell_IA32_6_a or its
// aggregates. No match gives an empty array, which is why callers assert the size before they
// index.
json Named(const json& benchmarks, const std::string& name) {
  json found = json::array();
  for (const json& row : benchmarks)
    if (row["name"] == name) found.push_back(row);
  return found;
}

TEST(GbenchWriter, GivesEveryRoundAsARepetitionAndTheAggregatesOverThem) {
  const json benchmarks = Written(RepeatedTable())["benchmarks"];
  const json rounds = Named(benchmarks, "PosEx_Vell_IA32_6_a");
  ASSERT_EQ(rounds.size(), 3u);
  for (std::size_t round = 0; round < 3; ++round) {
    EXPECT_EQ(rounds[round]["run_type"], "iteration");
    EXPECT_EQ(rounds[round]["repetition_index"], round);
    EXPECT_EQ(rounds[round]["repetitions"], 3);
    EXPECT_EQ(rounds[round]["time_unit"], "ns");
  }
  // Rounds stay in the order taken: index 1 holds 12 and 0.6, where sorted values would give 11
  // and 0.55.
  EXPECT_EQ(rounds[1]["real_time"], 12.0);
  EXPECT_EQ(rounds[1]["ratio_to_baseline"], 0.6);
  const struct {
    const char* name;
    double value;
    const char* unit;
  } aggregates[] = {{"mean", 11, "time"}, {"median", 11, "time"}, {"stddev", 1, "time"}, {"cv", 1.0 / 11, "percentage"}};
  for (const auto& aggregate : aggregates) {
    const json rows = Named(benchmarks, std::string("PosEx_Vell_IA32_6_a_") + aggregate.name);
    ASSERT_EQ(rows.size(), 1u) << aggregate.name;
    EXPECT_EQ(rows[0]["run_type"], "aggregate");
    EXPECT_EQ(rows[0]["run_name"], "PosEx_Vell_IA32_6_a") << "the aggregate names the run it sums up";
    EXPECT_EQ(rows[0]["aggregate_name"], aggregate.name);
    EXPECT_EQ(rows[0]["aggregate_unit"], aggregate.unit);
    EXPECT_NEAR(rows[0]["real_time"].get<double>(), aggregate.value, 1e-12) << aggregate.name;
  }
}

TEST(GbenchWriter, WritesAFailedEntryAsAnErrorRowNotATime) {
  const json rows = Named(Written(RepeatedTable())["benchmarks"], "PosEx");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["error_occurred"], true);
  EXPECT_EQ(rows[0]["error_message"], "wrong result in pair 5");
}

TEST(GbenchWriter, GivesASingleRunsSubBenchmarksAsTheTimesOfTheirFastestRuns) {
  cli::TResultTable table;
  table.kind = results::TDocumentKind::Benchmark;
  results::TSingleBenchEntry entry;
  entry.name = "PosEx_RTLFixed";
  entry.score1 = 880;
  entry.score2 = 380;
  // The sum of the raw scores, 880 + 380. The expected total time is not worked out from it: each
  // score is first divided by its own scale, and only then are the two added.
  entry.total = 1260;
  table.entries = {results::ObjectJson(entry)};
  const json benchmarks = Written(table)["benchmarks"];
  const struct {
    const char* name;
    double milliseconds;
  } parts[] = {{"PosEx_RTLFixed/SubBench1", 1000.0 * 880 / SUBBENCH1SCALE},
               {"PosEx_RTLFixed/SubBench2", 1000.0 * 380 / SUBBENCH2SCALE},
               {"PosEx_RTLFixed/total", 1000.0 * (880 / SUBBENCH1SCALE + 380 / SUBBENCH2SCALE)}};
  for (const auto& part : parts) {
    const json rows = Named(benchmarks, part.name);
    ASSERT_EQ(rows.size(), 1u) << part.name;
    EXPECT_EQ(rows[0]["time_unit"], "ms");
    EXPECT_NEAR(rows[0]["real_time"].get<double>(), part.milliseconds, 1e-9) << part.name;
  }
}

TEST(GbenchWriter, HoldsTheContextTrackingToolsRead) {
  const json context = Written(RepeatedTable())["context"];
  for (const char* key : {"date", "host_name", "executable", "num_cpus", "mhz_per_cpu", "cpu_scaling_enabled",
                          "caches", "library_build_type"})
    EXPECT_TRUE(context.contains(key)) << key;
  // The date has to be the one the callback supplied, not the time of writing.
  EXPECT_EQ(context["date"], "2027-01-04T20:00:00+00:00");
  EXPECT_GE(context["num_cpus"].get<int>(), 1);
}

}  // namespace
}  // namespace quarvel::testing
