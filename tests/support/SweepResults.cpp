/*
 * Expands a few fixture rows into a full sweep document: a fixed context block with the caller's
 * date, then one object per entry with its rows. Each row's interval, time per call and share of
 * read bandwidth are computed from its size and median. The share needs the read loop's figures,
 * so all entries are searched for it, whatever their order.
 */
#include "support/SweepResults.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace quarvel::testing {
namespace {

using nlohmann::ordered_json;

// The ordered JSON type keeps the keys in the order written here, so the text comes out the same
// each time.
ordered_json Spread(double median, double low, double high) {
  return {{"median", median}, {"interval_low", low}, {"interval_high", high}};
}

// The read loop's median in the same cell as Row, or 0 when it has none.
double CeilingOf(const std::vector<TSweepEntryFixture>& entries, const TSweepRowFixture& row) {
  // The first match wins if a cell occurs twice. Kind and state are C strings, so strcmp compares
  // their text; == would compare addresses.
  for (const TSweepEntryFixture& entry : entries)
    if (entry.role == "read_bandwidth")
      for (const TSweepRowFixture& cell : entry.rows)
        if (cell.size == row.size && std::strcmp(cell.kind, row.kind) == 0 && std::strcmp(cell.state, row.state) == 0)
          return cell.median;
  // Zero stands for "no ceiling" and makes the caller write null instead of dividing by it.
  return 0;
}

}  // namespace

std::string SweepResultsJson(const std::vector<TSweepEntryFixture>& entries, const std::string& dateTime) {
  ordered_json document;
  document["format_version"] = 1;
  document["kind"] = "sweep";
  document["context"] = {{"program", "quarvel-cli"},
                         {"version", "1.6.4"},
                         {"processor_class", "Blended_SSE2_AMD_F26_M2"},
                         {"target", "Blended_SSE2"},
                         {"os", "Debian GNU/Linux 12 (bookworm) (Linux.6.1.0) #1 SMP"},
                         {"cpu", "AMD EPYC (AuthenticAMD, type 0, family 0BF, model 02, stepping 1), 2596.1 MHz"},
                         {"cpu_extensions", "AMD MMX SSE SSE2 SSE3"},
                         {"compiler_settings", "R- Q- O+"},
                         {"date_time", dateTime},
                         {"sweep",
                          {{"repetitions", 3},
                           {"cold_bytes", 64 << 20},
                           {"last_level_cache_bytes", 32 << 20},
                           {"read_loop_loads", "AVX2"}}}};
  // Set explicitly so that no entries gives an empty array; a default-constructed value would be
  // written as null. The same holds for the rows of each entry.
  document["entries"] = ordered_json::array();
  for (const TSweepEntryFixture& entry : entries) {
    ordered_json rows = ordered_json::array();
    for (const TSweepRowFixture& row : entry.rows) {
      // The read loop is the yardstick itself, so it gets no share.
      const double ceiling = entry.role == "read_bandwidth" ? 0 : CeilingOf(entries, row);
      // One GB/s is one byte per nanosecond, so size over median is already in ns: 4096 bytes at 8
      // GB/s take 512 ns, with an interval of 460.8 to 563.2. The median must not be zero.
      const double ns = static_cast<double>(row.size) / row.median;
      // With a median of 8 and a ceiling of 16 the share is 0.5, its interval 0.4375 to 0.5625.
      // Only the row's own interval goes into it; the ceiling counts as exact.
      rows.push_back({{"size_bytes", row.size},
                      {"kind", row.kind},
                      {"state", row.state},
                      {"gigabytes_per_second", Spread(row.median, row.median - 1, row.median + 1)},
                      {"ns_per_call", Spread(ns, ns * 0.9, ns * 1.1)},
                      {"share_of_read_bandwidth",
                       ceiling > 0 ? Spread(row.median / ceiling, (row.median - 1) / ceiling, (row.median + 1) / ceiling)
                                   : ordered_json(nullptr)}});
    }
    // The failure text drives two fields: empty gives failed false and a null failure, anything
    // else gives true and the text. Rows are written in both cases.
    document["entries"].push_back({{"name", entry.name},
                                   {"role", entry.role},
                                   {"failed", !entry.failure.empty()},
                                   {"failure", entry.failure.empty() ? ordered_json(nullptr) : ordered_json(entry.failure)},
                                   {"rows", std::move(rows)}});
  }
  return document.dump(2) + '\n';
}

}  // namespace quarvel::testing
