// Each kind of document written from its typed fields reads back as the
// same fields: the writer and the reader walk one table, so a document
// written again from what was read is the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/BenchDocument.h"
#include "results/ComparisonDocument.h"
#include "results/FuzzDocument.h"
#include "results/ResultDocument.h"
#include "results/StoreDocuments.h"
#include "results/SweepDocument.h"
#include "results/ValidationDocument.h"

namespace quarvel::results {
namespace {

// ContextWith starts from this machine, and ExpectEntriesRoundTrip compares the date and time it
// reads against the one here. A context handed to that helper must therefore come from
// ContextWith, or its last check fails.
const TMachineContext MACHINE{"quarvel-cli", "1.6.4", "Blended_SSE2_AMD_F26_M2", "Blended_SSE2", "Debian",
                              "AMD EPYC, 2596.1 MHz", "AMD MMX SSE SSE2", "GCC12.2.0", "R- Q- O+",
                              "2027-01-04T20:30:37+00:00"};

// Parses text as a document of the one kind given. The name "r.json" opens the message of a
// reading error, and the comparison test checks that message word for word, so the two must change
// together.
TDocument Read(TDocumentKind kind, const std::string& text) {
  return ReadDocument("r.json", text, {"the test", "any result", {kind}});
}

// Writes the entries, reads them back and writes them again.
template <class TEntry>
void ExpectEntriesRoundTrip(TDocumentKind kind, const TJson& context, const std::vector<TEntry>& entries) {
  const std::string text = DocumentText(kind, context, ValueJson(entries));
  const TDocument document = Read(kind, text);
  const std::vector<TEntry> read = ReadEntries<TEntry>(document);
  // An assertion, so that a lost entry ends the helper with two counts instead of a long
  // difference between texts.
  ASSERT_EQ(read.size(), entries.size());
  // Comparing texts covers each field that was written without needing an equality operator on the
  // entry types. The context goes back in as the JSON that was read, not through its typed fields,
  // so this line tests only the entries; the next one reads the context as a TMachineContext.
  EXPECT_EQ(DocumentText(kind, document.Member(CONTEXT_KEY), ValueJson(read)), text) << KindName(kind);
  EXPECT_EQ(ReadContext<TMachineContext>(document).dateTime, MACHINE.dateTime);
}

// Builds the machine's context and lets AddToContext add each part to it, from left to right. With
// no parts the fold does nothing and the machine's fields stand alone.
TJson ContextWith(const auto&... parts) {
  TJson context = ObjectJson(MACHINE);
  (AddToContext(context, parts), ...);
  return context;
}

TEST(RoundTrip, ValidationEntriesWithAndWithoutAFailure) {
  // This entry has its first field and no failure, the next one a failure and no first field, so
  // both optionals are read back once set and once empty.
  TValidationEntry passed{0, "PosEx_RTLFixed", "0", "Passed", std::nullopt, "PosEx_RTLFixed\t0\tPassed"};
  TValidationEntry failed{std::nullopt, "PosEx", "8", "Failed", std::nullopt, "PosEx\t8\tFailed"};
  // The number 2147483647 is the largest a signed 32-bit integer holds, and -1 checks that a sign
  // survives. Strings come in pairs of text and hexadecimal bytes: "a" goes with "61". A lone byte
  // ff is not valid UTF-8, which JSON text requires, so its text form is the two-byte encoding of
  // U+00FF.
  failed.failure = TValidationFailure{7, "wrong result", 2147483647, -1, std::nullopt, "\xc3\xbf", "ff", "a", "61",
                                      "Function failed in Validate7"};
  ExpectEntriesRoundTrip(TDocumentKind::Validation, ContextWith(), std::vector{passed, failed});
}

TEST(RoundTrip, ASingleBenchWithScoresAFailureAndALoadedCandidate) {
  // The first entry has scores and an empty code part. The second has no numbers at all but a
  // failure text and the library, digest-like string and symbol of a loaded candidate, so a
  // missing score has to come back as missing and not as 0.
  const std::vector<TSingleBenchEntry> entries{
      {49, "PosEx_Pirl_SSE2_1_a", "0", 38.0, 31.0, 69.0, false, std::nullopt, "PosEx_Pirl_SSE2_1_a\t0\t38\t31\t69", {}},
      {std::nullopt, "PosEx", "4", std::nullopt, std::nullopt, std::nullopt, true, "fault: signal 11 (SIGSEGV)",
       std::nullopt, {"/tmp/mine.so", std::string(64, 'a'), "PosEx"}},
  };
  // The same noise context goes into both texts below and is not taken from what was read, so the
  // comparison there bears on the entries.
  const TBenchContext noise{3, {{"load average", "the load average is 2.5", 2.5}}};
  const std::string text = DocumentText(TDocumentKind::Benchmark, ContextWith(noise), ValueJson(entries));
  const TBenchDocument read = ReadBenchDocument(Read(TDocumentKind::Benchmark, text));
  EXPECT_FALSE(read.isRepeated);
  EXPECT_EQ(DocumentText(TDocumentKind::Benchmark, ContextWith(noise), ValueJson(read.single)), text);
  EXPECT_EQ(read.single[1].code.symbol, "PosEx");
}

TEST(RoundTrip, ARepeatedBenchWithItsContextRanksAndRounds) {
  TRepeatedBenchEntry ranked;
  // Ranks 1 to 2 mean a shared rank; the rounded figures below show the pair as "1-2".
  ranked.rank = 1;
  ranked.rankLast = 2;
  ranked.index = 52;
  ranked.name = "PosEx_Pirl_SSE2_1_a";
  ranked.alignmentDigit = "0";
  ranked.repetitions = 3;
  ranked.ratioToBaseline = TRatioFigures{0.35, 0.34, 0.36, 0.75, true};
  ranked.timePerCallNs = TTimeFigures{5.5, 5.1, 6.0, 0.08, 5.4, 5.6, 0.75};
  ranked.samplesNs = std::vector{5.5, 5.7, 5.1};
  // The fourth list stays empty while the other lists of figures hold three values, one for each
  // repetition, so an empty list has to survive as well. The counts 2 and 1 at the end add up to
  // the same three.
  ranked.samples = TRoundFigures{{5.5, 5.7, 5.1}, {15.1, 15.0, 15.2}, {15.0, 15.1, 15.3}, {}, {0.36, 0.37, 0.33},
                                 std::vector<std::size_t>{2, 1}};
  // These strings are set by hand next to the numbers they show, such as 5.5 as "5.500" and 0.35
  // as "0.3500". They travel as text of their own, so their trailing zeros must survive too.
  ranked.text = TRoundedFigures{"1-2", "0.3500", "0.3400 - 0.3600", "5.500", "5.400 - 5.600", "0.080", "5.100",
                                "6.000", "2.000", "3.500"};
  // Fields left unset here keep their defaults; the last check of the test relies on the time per
  // call being one of them.
  TRepeatedBenchEntry failed;
  failed.name = "PosEx";
  failed.failed = true;
  failed.failure = "timed out in the benchmark";
  failed.note = "timed out in the benchmark";
  TRepeatedContext repeated;
  repeated.repetitions = 3;
  // This is 2^64 - 1, the largest 64-bit value. A double is exact only up to 2^53 and would round
  // it to 2^64, so the seed must stay an integer all the way through the JSON.
  repeated.seed = 18446744073709551615u;
  repeated.clock = "thread";
  repeated.baseline = "PosEx_RTLFixed";
  repeated.noiseFloor = 0.012;
  repeated.notToldApartAcrossGroups = {{"a", "b"}};
  repeated.elapsedS = 1.5;
  const TJson context = ContextWith(repeated, TBenchContext{std::nullopt, {}});
  const std::string text = DocumentText(TDocumentKind::Benchmark, context, ValueJson(std::vector{ranked, failed}));
  const TBenchDocument read = ReadBenchDocument(Read(TDocumentKind::Benchmark, text));
  // Ends the test on the wrong form of document before rounds[1] is indexed below.
  ASSERT_TRUE(read.isRepeated);
  EXPECT_EQ(read.repeated.seed, repeated.seed) << "a seed of 64 bits survives";
  // Only the repeated context comes from what was read. The empty bench context is built anew and
  // must give the same text as the one written above.
  EXPECT_EQ(DocumentText(TDocumentKind::Benchmark, ContextWith(read.repeated, TBenchContext{}), ValueJson(read.rounds)),
            text);
  EXPECT_FALSE(read.rounds[1].timePerCallNs) << "a failed entry has no figures, not zeros";
}

TEST(RoundTrip, ASweepWithItsSettingsAndCells) {
  const TSweepSummary rate{4.36, 4.28, 4.45, 0.5, 4.28, 4.45};
  TSweepCell cell{16, "first_absent", "warm", rate, rate, std::nullopt, 16.0, 64, {}};
  // Copied before the changes, so the two cells differ only in state, share of the bandwidth and
  // ceiling loop: one leaves the optional share empty, the other fills it.
  TSweepCell shared = cell;
  shared.state = "cold";
  shared.shareOfReadBandwidth = TSweepShare{0.25, 0.2, 0.3, 0.5, 2};
  shared.ceilingLoop = "AVX2, one stream";
  // Three shapes of entry: the bandwidth without an index, an entry with two cells, and a failed
  // one with a message and no cells. The empty list must read back as an empty list, not as an
  // error.
  const std::vector<TSweepEntry> entries{{"read bandwidth", "read_bandwidth", std::nullopt, false, std::nullopt, {cell}},
                                         {"PosEx_Pirl_SSE2_1_a", "entry", 49, false, std::nullopt, {cell, shared}},
                                         {"broken", "entry", 3, true, "wrong position", {}}};
  // The loop named in the last list is the one the cold cell gives as its ceiling.
  const TSweepSettings settings{{16, 64}, {1, 2}, 2, 7, 0.02, 67108864, 33554432, "AVX2", {"AVX2, one stream"}};
  const std::string text =
      DocumentText(TDocumentKind::Sweep, ContextWith(TSweepContext{settings}), ValueJson(entries));
  const TSweepDocument read = ReadSweepDocument(Read(TDocumentKind::Sweep, text));
  ASSERT_TRUE(read.settings);
  EXPECT_EQ(DocumentText(TDocumentKind::Sweep, ContextWith(TSweepContext{read.settings}), ValueJson(read.entries)),
            text);
}

TEST(RoundTrip, AFuzzRunAndTheCaseItSaved) {
  // Used as the pattern's placement in the failure below; its 63 is the residue checked after
  // reading.
  const TPlacementFields counted{"counted", "before_guard", 63, 255, -1};
  // Pattern "aa" and text "a" each stand beside their bytes in hexadecimal. The first placement
  // belongs to the pattern and the second, "null", to the text. The seed is again the largest
  // 64-bit value, and 12 is the case number.
  TFuzzFailureFields failure{"wrong result", "wrong result", 2147483647, 0, 5, "aa", "6161", "a", "61",
                             {false, counted, {"null", "inside", 0, 0, -1}},
                             18446744073709551615u, 12, 40, 900, 31, TGeneratedFields{"planted", "last", "none", "1"}};
  // Both tallies count the same 15 cases: 3 + 6 + 6 in one and 9 + 6 in the other.
  TFuzzEntry entry{1, "PosEx_Vell_IA32_6_a", "0", "Failed", 200, 0.02, 9911.0, {{{"0", 3}, {"1", 6}, {"2", 6}}},
                   {{{"planted", 9}, {"near_miss", 6}}},
                   failure, "quarvel-cli fuzz PosEx_Vell_IA32_6_a --seed 5 --cases 13"};
  ExpectEntriesRoundTrip(TDocumentKind::Fuzz, ContextWith(TFuzzContext{5, 1}), std::vector{entry});
  // Written without a TFuzzContext, so the seed checked below can only come from the failure
  // itself, not from the run.
  const std::vector<TSavedCase> saved = ReadSavedCases(
      "f.json", DocumentText(TDocumentKind::Fuzz, ContextWith(), ValueJson(std::vector{entry})));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "PosEx_Vell_IA32_6_a");
  EXPECT_EQ(saved[0].fuzzCase.pattern, "aa");
  EXPECT_EQ(saved[0].fuzzCase.Offset, 2147483647);
  EXPECT_EQ(saved[0].fuzzCase.patternPlacement.residue, 63);
  // The form is a word in the JSON and an enumerator in the case, so this also checks the
  // translation of "null".
  EXPECT_EQ(saved[0].fuzzCase.textPlacement.form, fuzz::TStringForm::Null);
  EXPECT_EQ(saved[0].seed, 18446744073709551615u);
  // The failure object alone is a saved case too.
  const std::vector<TSavedCase> alone = ReadSavedCases("c.json", ObjectJson(failure).dump());
  // Here no kind, context or list of entries surrounds the failure, yet it has to give exactly one
  // case.
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].fuzzCase.text, "a");
  EXPECT_EQ(alone[0].caseNumber, 12u);
}

TEST(RoundTrip, AComparisonWithItsGateMissingCellsAndTheRowOfMeans) {
  // A cell of the first file has nothing to be compared with, so its ratio, interval and verdict
  // are empty and its text shows "-".
  const TComparedCellFields first{10.0, 9.9, 10.1, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                  {"10.000", "-", "", ""}};
  // The percentages follow from the ratios: 1.05 is 5.0% slower, and the interval 1.046 to 1.053
  // becomes 4.6 - 5.3%.
  const TComparedCellFields slower{20.0, 19.8, 20.2, 1.05, 1.046, 1.053, "slower",
                                   {"20.000", "1.050", "1.046 - 1.053", "slower beyond doubt by 5.0% (4.6 - 5.3%)"}};
  const TComparedCellFields scored{38.0, std::nullopt, std::nullopt, 0.5, std::nullopt, std::nullopt, std::nullopt,
                                   {"38", "0.500", "", ""}};
  // Cells go by position, one for each file in the context. An entry missing from the second file
  // therefore needs an explicit empty cell; leaving it out gives the error tested at the end.
  const std::vector<TComparedRowFields> rows{{"slowed", {"slowed"}, false, {first, slower}},
                                             {"gone", {"gone"}, false, {scored, std::nullopt}}};
  const TMeanRowFields mean{"geometric mean", {"geometric mean"}, true,
                            {{0, std::nullopt, std::nullopt, std::nullopt, {"0 entries", "-", ""}},
                             {1, 1.05, 1.046, 1.053, {"1 entry", "1.050", "1.046 - 1.053"}}}};
  const TComparisonContext files{{{"old.json", "1.6.4", "AMD EPYC", "median_ns_per_call", "ratio_to_baseline",
                                   "the geometric mean of 2 entries", 2},
                                  {"new.json", "unknown", "unknown", "median_ns_per_call", "median_ns_per_call",
                                   std::nullopt, 1}},
                                 {"new.json lacks 1 entry of old.json (no ratio): gone"}};
  // The limit is 1.03. The interval of "slowed" begins at 1.046, wholly above it. The two items
  // after it cover an entry missing from a file and a file with no entries, which has no name to
  // give.
  const TGateContext gate{1.03, {{"slowed", "new.json", 1.05, 1.046, 1.053}},
                          {{"gone", "new.json", "missing"}, {std::nullopt, "empty.json", "no entries"}}};
  // The row of means has a type of its own, so it cannot sit in the vector of rows; it is appended
  // to the JSON array as the last entry, and the reader hands it back separately.
  TJson entries = ValueJson(rows);
  entries.push_back(ObjectJson(mean));
  const std::string text = DocumentText(TDocumentKind::Comparison, ContextWith(files, gate), entries);
  const TComparisonDocument read = ReadComparisonDocument(Read(TDocumentKind::Comparison, text));
  // Both optionals are dereferenced below, so the test has to stop here if either is empty.
  ASSERT_TRUE(read.gate && read.mean);
  TJson again = ValueJson(read.rows);
  again.push_back(ObjectJson(*read.mean));
  EXPECT_EQ(DocumentText(TDocumentKind::Comparison, ContextWith(read.comparison, *read.gate), again), text);
  EXPECT_FALSE(read.rows[1].files[1].has_value()) << "missing in the second file";

  // Without a limit there is no gate; a row must have a cell a file.
  const TComparisonDocument ungated = ReadComparisonDocument(
      Read(TDocumentKind::Comparison, DocumentText(TDocumentKind::Comparison, ContextWith(files), ValueJson(rows))));
  EXPECT_FALSE(ungated.gate || ungated.mean);
  // A copy of a good row that loses its second cell, while the context still describes two files.
  TComparedRowFields short_row = rows[0];
  short_row.files.pop_back();
  // Caught by hand because the wording matters as well as the type. Without the failure inside the
  // block, a reader that accepted the row would pass unnoticed.
  try {
    ReadComparisonDocument(Read(TDocumentKind::Comparison, DocumentText(TDocumentKind::Comparison, ContextWith(files),
                                                                        ValueJson(std::vector{short_row}))));
    ADD_FAILURE() << "a row with one file of two was read";
  } catch (const TDocumentError& error) {
    // Entries are counted from 1 in messages: the row at index 0 is "entry 1".
    EXPECT_STREQ(error.what(), "r.json: entry 1 (slowed) \"files\" has 1 files; the context describes 2");
  }
}

TEST(RoundTrip, TheStoresRankingMachinesAndHistory) {
  const TStoreContext store{"quarvel-cli", "1.6.4", "results.sqlite"};
  // Documents of the store begin with the store's context, not with a machine's, so ContextWith is
  // not used here.
  TJson context = ObjectJson(store);
  AddToContext(context, TRankingContext{"processor", "score", false});
  TClassRankingFields ranking{"Blended_SSE2_AMD_F26_M2", 2, "PosEx_Pirl_SSE2_1_a", {}, {}};
  ranking.entries.push_back({"PosEx_Pirl_SSE2_1_a", 1, 2, 1.0, 1.0, 1.0, 4, 1, false, 0, 0});
  // A failed entry has no rank and no scores; they stay empty instead of turning into zeros.
  ranking.failed.push_back({"PosEx", std::nullopt, 1, std::nullopt, std::nullopt, std::nullopt, 0, 0, true, 1, 0});
  const std::string text =
      DocumentText(TDocumentKind::Ranking, context, ValueJson(std::vector{ranking}), CLASSES_KEY);
  const TDocument document = Read(TDocumentKind::Ranking, text);
  // The ranking keeps its list under a key of its own, so it is read by that key here and not with
  // ReadEntries, and the same key must be given when writing it again.
  const auto classes =
      ReadAs<std::vector<TClassRankingFields>>(document.Member(CLASSES_KEY), document.Place(CLASSES_KEY));
  EXPECT_EQ(DocumentText(TDocumentKind::Ranking, context, ValueJson(classes), CLASSES_KEY), text);

  const TMachineFields machine{1, std::nullopt, "Yonah", "Blended_SSE2", "Intel T2300", 1, 2, 0, "2026-12-25T10:00:00Z",
                               "2026-12-26T10:00:00Z"};
  const std::string machines = DocumentText(TDocumentKind::Machines, ObjectJson(store), ValueJson(std::vector{machine}));
  EXPECT_EQ(DocumentText(TDocumentKind::Machines, ObjectJson(store),
                         ValueJson(ReadEntries<TMachineFields>(Read(TDocumentKind::Machines, machines)))),
            machines);

  // The score form of a result: the three figures are filled and the optionals after "score" stay
  // empty.
  const THistoryFields result{"2026-12-25T10:00:00Z", "Intel T2300", 1, "Yonah", "1.6.4", "benchmark", "0",
                              std::nullopt, 10.0, 20.0, 30.0, "score", std::nullopt, std::nullopt, std::nullopt,
                              true, false};
  const std::string history = DocumentText(TDocumentKind::History, ObjectJson(store), ValueJson(std::vector{result}));
  EXPECT_EQ(DocumentText(TDocumentKind::History, ObjectJson(store),
                         ValueJson(ReadEntries<THistoryFields>(Read(TDocumentKind::History, history)))),
            history);
}

}  // namespace
}  // namespace quarvel::results
