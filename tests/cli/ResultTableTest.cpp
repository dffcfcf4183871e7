// Typed result tables: how a cell reads in the text and CSV forms, the
// entries a flat table writes as JSON, and the choice of form by --format.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <limits>

#include "cli/CliErrors.h"
#include "cli/OutputFormat.h"
#include "support/SmallResultTable.h"

namespace quarvel::testing {
namespace {

using cli::TCell;
using nlohmann::ordered_json;

// The constructor argument picks the kind of cell, which is why the literals carry suffixes:
// 18446744073709551615 fits only an unsigned 64-bit number, and 410.0 must stay a double to show
// that its fraction is dropped. At 1e20 a cast to long long would be undefined, so that value has
// to keep its exponent form.
TEST(ResultCell, ReadsAsTheJsonFormWritesTheValue) {
  const struct {
    TCell cell;
    std::string text;
    const char* why;
  } cases[] = {
      {TCell(), "", "none is an empty cell"},
      {TCell(std::string("PosEx (a.so)")), "PosEx (a.so)", "text as it is"},
      {TCell(-3LL), "-3", "a whole number"},
      {TCell(18446744073709551615ULL), "18446744073709551615", "the largest seed"},
      {TCell(true), "true", "a truth value"},
      {TCell(410.0), "410", "a score without a fraction"},
      {TCell(-0.0), "0", "minus zero is a whole number"},
      {TCell(0.1), "0.1", "the shortest digits that read back"},
      {TCell(1e20), "1e+20", "beyond a long long: no cast"},
      {TCell(std::numeric_limits<double>::quiet_NaN()), "null", "not a number, as JSON writes it"},
      {TCell(std::numeric_limits<double>::infinity()), "null", "infinity, as JSON writes it"},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::CellText(c.cell), c.text) << c.why;
}

// A row type with one member that may be absent, enough to show how a missing value is written.
struct TPair {
  int number;
  std::optional<std::string> word;
};

// A column's first text is its JSON key and its second the heading of the text form; leaving one
// empty hides the column from that form. "shown only" has no key and so is missing from the
// entries, while "word" has no heading and so is missing from the text.
TEST(ResultTable, AFlatRowWritesItsCsvCellsAsItsJsonEntry) {
  cli::TTableBuilder<TPair> builder(
      results::TDocumentKind::List, {
                   {"number", "n", [](const TPair& p) -> TCell { return p.number; }, true},
                   {"", "shown only", [](const TPair& p) -> TCell { return std::to_string(p.number) + "!"; }},
                   {"word", "", [](const TPair& p) { return cli::OptionalCell(p.word); }},
               });
  builder.AddFlatRow({1, "one"});
  builder.AddFlatRow({2, std::nullopt});
  const cli::TResultTable& table = builder.Table();
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(table.entries[0].dump(), R"({"number":1,"word":"one"})");
  // An absent word is written as null and its key stays, so both entries have the same members.
  EXPECT_EQ(table.entries[1].dump(), R"({"number":2,"word":null})");
  EXPECT_EQ(WrittenAs("text", table), "n  shown only\n1  1!\n2  2!\n");
}

// The permitted values of --format depend on the kinds passed to AddOutputOptions: "gbench" is
// accepted for a benchmark or sweep but refused for a validation. Without the option the format
// stays "text".
TEST(OutputOptions, FormatOffersTheWritersOfTheSubcommandsKindsAndRefusesOthers) {
  using results::TDocumentKind;
  const struct {
    std::vector<TDocumentKind> kinds;
    std::vector<std::string> arguments;
    std::string format;  // empty: refused
  } cases[] = {
      {{TDocumentKind::Benchmark}, {}, "text"},
      {{TDocumentKind::Benchmark}, {"--format", "json"}, "json"},
      {{TDocumentKind::Benchmark}, {"--format", "csv"}, "csv"},
      {{TDocumentKind::Benchmark}, {"--format", "xml"}, ""},
      {{TDocumentKind::Benchmark, TDocumentKind::Sweep}, {"--format", "gbench"}, "gbench"},
      {{TDocumentKind::Validation}, {"--format", "gbench"}, ""},
      {{TDocumentKind::Validation}, {"--format", "junit"}, "junit"},
      {{TDocumentKind::Comparison}, {"--format", "markdown"}, "markdown"},
      {{TDocumentKind::Ranking}, {"--format", "markdown"}, ""},
  };
  for (const auto& c : cases) {
    // Each row gets a new parser and new options, so no format is carried over from the row
    // before.
    CLI::App app;
    cli::TOutputOptions options;
    cli::AddOutputOptions(app, options, c.kinds);
    // CLI11 takes a vector of arguments in reverse order, last one first: {"--format", "json"} has
    // to be passed as {"json", "--format"}. The copy is also needed because parse changes the
    // vector it is given.
    std::vector<std::string> reversed(c.arguments.rbegin(), c.arguments.rend());
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    if (c.format.empty()) {
      EXPECT_THROW(app.parse(reversed), CLI::ValidationError) << shown;
    } else {
      app.parse(reversed);
      EXPECT_EQ(options.format, c.format) << shown;
    }
  }
  std::vector<std::string> names;
  for (const cli::TResultWriter* writer : cli::ResultWriters()) names.push_back(writer->name);
  // Only the first place is fixed; further writers can be added after it without touching this
  // test.
  EXPECT_EQ(names.front(), "text") << "the default comes first in the help";
}

// This check comes after parsing, when the kind of result is known. A subcommand that can produce
// several kinds may accept a form at parsing that does not write the kind at hand.
TEST(OutputOptions, AFormThatDoesNotWriteTheKindIsRefusedInWords) {
  cli::TOutputOptions options;
  options.format = "markdown";
  try {
    cli::CheckFormatWrites(options, results::TDocumentKind::Sweep, "bench --sweep");
    // Reached only if nothing was thrown; without it a check that accepts everything would pass
    // the test.
    FAIL() << "markdown writes no sweep";
  } catch (const cli::UsageError& error) {
    EXPECT_STREQ(error.what(), "--format markdown does not write sweep results; bench --sweep writes text, json or csv");
  }
}

TEST(OutputOptions, OnlyTheFormsThatWriteAContextBuildIt) {
  // The context measures the processor clock: the other forms skip it.
  bool asked = false;
  // The context is handed over as a function and not as a value, so a writer that never calls it
  // never pays for it. The flag records whether the call took place.
  const cli::TContextSource context = [&asked] {
    asked = true;
    return ordered_json::object();
  };
  for (const cli::TResultWriter* writer : cli::ResultWriters()) {
    // The small table is no bench document: the form of tracking tools,
    // which builds a context of its own, has tests of its own, and forms
    // of other kinds do not take it.
    if (writer->name == "gbench" || !cli::WritesKind(*writer, results::TDocumentKind::Benchmark)) continue;
    // Cleared for each writer, or the call made by the JSON form would count against the writers
    // after it.
    asked = false;
    writer->write(SmallResultTable(), context);
    EXPECT_EQ(asked, writer->name == "json") << writer->name;
  }
}

}  // namespace
}  // namespace quarvel::testing
