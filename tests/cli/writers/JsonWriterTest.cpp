// The JSON form: the versioned envelope around the entries as built.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "results/ResultDocument.h"
#include "support/SmallResultTable.h"

namespace quarvel::testing {
namespace {

using nlohmann::ordered_json;

// Writes the small shared table as JSON and parses it back into an order-keeping type, then checks
// the envelope's members and that entries keep their own structure, nested objects and nulls
// included.
TEST(JsonWriter, WrapsTheEntriesInTheVersionedEnvelope) {
  const ordered_json document = ordered_json::parse(WrittenAs("json", SmallResultTable()));
  EXPECT_EQ(document["format_version"], results::RESULT_FORMAT_VERSION);
  EXPECT_EQ(document["kind"], "benchmark");
  // Comparing ordered_json objects also compares the order of members, so seed ahead of program
  // would fail here.
  EXPECT_EQ(document["context"], ordered_json({{"program", "quarvel-cli"}, {"seed", 5}}))
      << "the table's own context members follow the run's";
  ASSERT_EQ(document["entries"].size(), 2u);
  EXPECT_EQ(document["entries"][0]["total"], 410.0);
  EXPECT_TRUE(document["entries"][1]["index"].is_null());
  EXPECT_FALSE(document["entries"][1].contains("total")) << "entries are written as built, not from the cells";
  EXPECT_EQ(document["entries"][1]["detail"]["reason"], "x");
}

}  // namespace
}  // namespace quarvel::testing
