// The CSV form: the CSV columns only, RFC 4180 quoting, CR LF line ends.
#include <gtest/gtest.h>

#include "support/CsvReader.h"
#include "support/SmallResultTable.h"

namespace quarvel::testing {
namespace {

// Compares the whole CSV output with literal bytes, then reads it back through ReadCsv. The second
// test puts one name at a time into the table's last row and checks that row alone.
TEST(CsvWriter, QuotesAsRfc4180AndEndsLinesWithCrLf) {
  const std::string csv = WrittenAs("csv", SmallResultTable());
  EXPECT_EQ(csv,
            "index,name,total,failed,reason\r\n"
            "7,PosEx_Vell_IA32_6_a,410,false,\r\n"
            ",\"a, \"\"quoted\"\"\nname\",,true,x\r\n");
  const CsvRows rows = ReadCsv(csv);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2][1], "a, \"quoted\"\nname") << "the field reads back as it was";
}

TEST(CsvWriter, QuotesEveryFieldThatHoldsASeparatorAQuoteOrALineEnd) {
  const struct {
    std::string name;
    std::string field;
  } cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"lf\nhere", "\"lf\nhere\""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string csv = WrittenAs("csv", SmallResultTable(c.name));
    // The first row starts with 7 and the last with an empty index, so "\r\n," first matches
    // before the last row; + 3 skips CR, LF and that comma.
    const std::string lastLine = csv.substr(csv.find("\r\n,") + 3);
    EXPECT_EQ(lastLine, c.field + ",,true,x\r\n") << "name " << c.name;
  }
}

}  // namespace
}  // namespace quarvel::testing
