// The three writers of a result table, each on a small table that shows
// what it must get right: the text form's alignment, notes and summary, the
// CSV form's quoting and line ends, the JSON form's envelope.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/OutputFormat.h"
#include "cli/RunContext.h"
#include "support/CsvReader.h"

namespace quarvel::cli {
namespace {

using nlohmann::ordered_json;

// Two rows: one complete, one with a null, an absent value and a note.
TResultTable SmallTable(const std::string& secondName = "a, \"quoted\"\nname") {
  TResultTable table;
  table.kind = "benchmark";
  table.columns = {
      {"/index", "index", "index", true},
      {"/name", "name", "name"},
      {"/total", "total", "total", true},
      {"/failed", "failed", "failed"},
      {"/detail/reason", "reason", ""},
  };
  table.AddRow({{"index", 7}, {"name", "PosEx_Vell_IA32_6_a"}, {"total", 410.0}, {"failed", false}});
  table.AddRow({{"index", nullptr}, {"name", secondName}, {"failed", true}, {"detail", {{"reason", "x"}}}},
               {"fault: signal 11 (SIGSEGV)"});
  table.summary = {"lower is faster"};
  table.context["seed"] = 5;
  return table;
}

TEST(WriteText, AlignsTheShownColumnsAndPutsNotesUnderTheirRows) {
  const std::string text = WriteText(SmallTable("PosEx (broken.so)"));
  EXPECT_EQ(text,
            "index  name                 total  failed\n"
            "    7  PosEx_Vell_IA32_6_a    410  false\n"
            "       PosEx (broken.so)           true\n"
            "    fault: signal 11 (SIGSEGV)\n"
            "\n"
            "lower is faster\n");
}

TEST(WriteCsv, QuotesAsRfc4180AndEndsLinesWithCrLf) {
  const std::string csv = WriteCsv(SmallTable());
  EXPECT_EQ(csv,
            "index,name,total,failed,reason\r\n"
            "7,PosEx_Vell_IA32_6_a,410,false,\r\n"
            ",\"a, \"\"quoted\"\"\nname\",,true,x\r\n");
  const testing::CsvRows rows = testing::ReadCsv(csv);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][1], "a, \"quoted\"\nname") << "the field reads back as it was";
}

TEST(WriteJson, WrapsTheRowsInTheVersionedEnvelope) {
  const ordered_json document = ordered_json::parse(WriteJson(SmallTable(), {{"program", "quarvel-cli"}}));
  EXPECT_EQ(document["format_version"], JSON_FORMAT_VERSION);
  EXPECT_EQ(document["kind"], "benchmark");
  EXPECT_EQ(document["context"], ordered_json({{"program", "quarvel-cli"}, {"seed", 5}}))
      << "the table's own context members follow the run's";
  ASSERT_EQ(document["entries"].size(), 2u);
  EXPECT_EQ(document["entries"][0]["total"], 410.0);
  EXPECT_TRUE(document["entries"][1]["index"].is_null());
  EXPECT_FALSE(document["entries"][1].contains("total")) << "rows are written as built";
}

}  // namespace
}  // namespace quarvel::cli
