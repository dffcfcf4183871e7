#include "support/SweepResults.h"

namespace quarvel::testing {

std::string SweepResultsJson(const std::vector<TSweepEntryFixture>& entries) {
  std::string json = R"({"format_version": 1, "kind": "sweep", "entries": [)";
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const TSweepEntryFixture& entry = entries[e];
    json += std::string(e ? "," : "") + "\n  {\"name\": \"" + entry.name + "\", \"role\": \"" + entry.role +
            "\", \"failed\": false, \"rows\": [";
    for (std::size_t r = 0; r < entry.rows.size(); ++r) {
      const TSweepRowFixture& row = entry.rows[r];
      json += std::string(r ? "," : "") + "\n    {\"size_bytes\": " + std::to_string(row.size) + ", \"kind\": \"" +
              row.kind + "\", \"state\": \"" + row.state + "\", \"gigabytes_per_second\": {\"median\": " +
              std::to_string(row.median) + ", \"interval_low\": " + std::to_string(row.median - 1) +
              ", \"interval_high\": " + std::to_string(row.median + 1) + "}}";
    }
    json += "]}";
  }
  return json + "]}\n";
}

}  // namespace quarvel::testing
