// quarvel-cli list: the entries in table order.
#include <CLI/CLI.hpp>

#include <memory>

#include "cli/CliContext.h"
#include "cli/EntryName.h"
#include "cli/ExitCodes.h"
#include "cli/OutputFormat.h"
#include "cli/Selection.h"

namespace quarvel::cli {
namespace {

struct TListOptions {
  TSelectionOptions selection;
  TOutputOptions output;
};

int RunList(const TCliContext& context, const TListOptions& options) {
  const TSelection selection = SelectEntries(context.table, options.selection);
  CheckOutputFile(options.output);
  TResultTable table;
  table.kind = "list";
  table.columns = {
      {"/index", "index", "index", true},   {"/name", "name", "name"},       {"/family", "family", "family"},
      {"/kind", "kind", "kind"},            {"/number", "number", "number"}, {"/copy", "copy", "copy"},
      {"/alignment_digit", "alignment_digit", "digit"},
  };
  for (std::size_t i = 0; i < selection.entries.size(); ++i) {
    const TCandidateUnderTest& entry = selection.entries[i];
    const std::size_t index = selection.indices[i];
    const TEntryName parts = SplitEntryName(entry.name);
    nlohmann::ordered_json row;
    row["index"] = index;
    row["name"] = entry.name;
    row["family"] = parts.family;
    row["kind"] = parts.kind;
    row["number"] = parts.number;
    row["copy"] = parts.copy;
    row["alignment_digit"] = std::string(1, AlignmentDigit(entry.function));
    table.AddRow(std::move(row));
  }
  DeliverResults(table, options.output);
  return EXIT_ALL_PASSED;
}

}  // namespace

void AddListCommand(CLI::App& app, TCliContext& context) {
  auto options = std::make_shared<TListOptions>();
  CLI::App* command = app.add_subcommand(
      "list", "The entries in table order: name, family, kind, number, copy letter and alignment digit (the "
              "last hexadecimal digit of the entry address)");
  AddSelectionOptions(*command, options->selection);
  AddOutputOptions(*command, options->output);
  command->callback([&context, options] { context.action = [&context, options] { return RunList(context, *options); }; });
}

}  // namespace quarvel::cli
