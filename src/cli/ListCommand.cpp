// quarvel-cli list: the entries in table order.
#include <CLI/CLI.hpp>

#include <memory>

#include "candidates/CandidateNames.h"
#include "cli/CliContext.h"
#include "cli/ExitCodes.h"
#include "cli/OutputFormat.h"
#include "cli/Selection.h"

namespace quarvel::cli {
namespace {

struct TListOptions {
  TSelectionOptions selection;
  TOutputOptions output;
};

// An entry of the list: its place in the table and the parts of its name.
struct TListRow {
  // Taken from the selection's indices and not from the loop counter, so an entry keeps its own
  // place in the table when the selection leaves others out.
  std::size_t index;
  // Points at an element of the selection's entries, which must stay in place while rows are read;
  // RunList holds the selection in a local until the results are delivered.
  const TCandidateUnderTest* entry;
  TEntryName parts;
};

int RunList(const TCliContext& context, const TListOptions& options) {
  const TSelection selection = SelectEntries(context.table, options.selection);
  // Comes before any row is built, so a file that cannot be replaced ends the command early.
  CheckOutputFile(options.output);
  using TRow = TListRow;
  TTableBuilder<TRow> table(
      results::TDocumentKind::List, {
                  {"index", "index", [](const TRow& r) -> TCell { return r.index; }, true},
                  {"name", "name", [](const TRow& r) -> TCell { return r.entry->name; }},
                  {"family", "family", [](const TRow& r) -> TCell { return r.parts.family; }},
                  {"kind", "kind", [](const TRow& r) -> TCell { return r.parts.kind; }},
                  {"number", "number", [](const TRow& r) -> TCell { return r.parts.number; }},
                  {"copy", "copy", [](const TRow& r) -> TCell { return r.parts.copy; }},
                  {"alignment_digit", "digit",
                   [](const TRow& r) -> TCell { return std::string(1, AlignmentDigit(r.entry->function)); }},
              });
  // The selection's indices and entries run in parallel: position i in both is the same entry.
  for (std::size_t i = 0; i < selection.entries.size(); ++i)
    table.AddFlatRow({selection.indices[i], &selection.entries[i], SplitEntryName(selection.entries[i].name)});
  DeliverResults(table.Table(), options.output);
  return EXIT_ALL_PASSED;
}

}  // namespace

void AddListCommand(CLI::App& app, TCliContext& context) {
  // Shared ownership, because CLI11 fills these options after this function has returned and the
  // action reads them later still.
  auto options = std::make_shared<TListOptions>();
  CLI::App* command = app.add_subcommand(
      "list", "The entries in table order: name, family, kind, number, copy letter and alignment digit (the "
              "last hexadecimal digit of the entry address)");
  AddSelectionOptions(*command, options->selection);
  AddOutputOptions(*command, options->output, {results::TDocumentKind::List});
  // Parsing only stores the action and lists nothing itself. Both lambdas copy the pointer, which
  // keeps the options alive, but refer to context, which must outlive them.
  command->callback([&context, options] { context.action = [&context, options] { return RunList(context, *options); }; });
}

}  // namespace quarvel::cli
