/*
 * Builds one fixed result table from typed rows paired with their JSON forms, and renders a table
 * through the writer picked by format name; a test can hand the result of the first step to the
 * second.
 */
#include "support/SmallResultTable.h"

#include <optional>

#include "cli/ResultWriters.h"

namespace quarvel::testing {

namespace {

struct TSmallRow {
  std::optional<std::size_t> index;
  std::string name;
  std::optional<double> total;
  bool failed;
  std::optional<std::string> reason;
};

}  // namespace

cli::TResultTable SmallResultTable(const std::string& secondName) {
  using cli::TCell;
  using nlohmann::ordered_json;
  cli::TTableBuilder<TSmallRow> builder(
      results::TDocumentKind::Benchmark, {
                       {"index", "index", [](const TSmallRow& r) { return cli::OptionalCell(r.index); }, true},
                       {"name", "name", [](const TSmallRow& r) -> TCell { return r.name; }},
                       {"total", "total", [](const TSmallRow& r) { return cli::OptionalCell(r.total); }, true},
                       {"failed", "failed", [](const TSmallRow& r) -> TCell { return r.failed; }},
                       {"reason", "", [](const TSmallRow& r) { return cli::OptionalCell(r.reason); }},
                   });
  builder.AddRow({7, "PosEx_Vell_IA32_6_a", 410.0, false, std::nullopt},
                 {{"index", 7}, {"name", "PosEx_Vell_IA32_6_a"}, {"total", 410.0}, {"failed", false}});
  // The empty index is null in the JSON while the empty total has no key at all, and the reason
  // sits under "detail", so the JSON is not a plain copy of the cells.
  builder.AddRow({std::nullopt, secondName, std::nullopt, true, "x"},
                 {{"index", nullptr}, {"name", secondName}, {"failed", true}, {"detail", {{"reason", "x"}}}},
                 {"fault: signal 11 (SIGSEGV)"});
  // The builder is local and not used again, so its table can be moved out before the summary and
  // context are set.
  cli::TResultTable table = std::move(builder.Table());
  table.summary = {"lower is faster"};
  table.context["seed"] = 5;
  return table;
}

std::string WrittenAs(const std::string& format, const cli::TResultTable& table) {
  return cli::ResultWriter(format).write(table, [] { return nlohmann::ordered_json{{"program", "quarvel-cli"}}; });
}

}  // namespace quarvel::testing
