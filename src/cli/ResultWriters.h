// The forms a result table can be written in. Each form is one writer file
// under writers/ that registers itself here, so --format, its help and the
// output of every subcommand offer it without a change anywhere else.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/ResultTable.h"

namespace quarvel::cli {

// The context object of a JSON document (program, version, machine), built
// only by the writers that use it.
using TContextSource = std::function<nlohmann::ordered_json()>;

struct TResultWriter {
  std::string name;         // the value of --format
  std::string description;  // how --format's help names it
  int place = 0;            // where --format lists it: lower first
  // The form holds the summary lines or the context, where a run's noise
  // warnings go; when it does not, they go to standard error only.
  bool holdsWarnings = false;
  std::function<std::string(const TResultTable& table, const TContextSource& context)> write;
  // The kinds of result the form writes; empty: every kind. A subcommand
  // offers in --format only the forms of the kinds it produces.
  std::vector<results::TDocumentKind> kinds = {};
};

// Adds a writer at program start (see QUARVEL_RESULT_WRITER) and returns
// true; a second writer of a name that is taken is refused.
bool RegisterResultWriter(TResultWriter writer);

// Every writer in the order of their places.
std::vector<const TResultWriter*> ResultWriters();

// The writers that write at least one of Kinds, in the order of their places.
std::vector<const TResultWriter*> ResultWritersFor(const std::vector<results::TDocumentKind>& kinds);

// Whether the writer writes results of that kind.
bool WritesKind(const TResultWriter& writer, results::TDocumentKind kind);

// The writer of that --format name; std::invalid_argument when there is none.
const TResultWriter& ResultWriter(const std::string& name);

// The forms other code writes by name.
inline constexpr char TEXT_FORMAT[] = "text";
inline constexpr char JSON_FORMAT[] = "json";

}  // namespace quarvel::cli

// Registers a writer from its own file at program start.
#define QUARVEL_RESULT_WRITER(identifier, ...)                                                  \
  namespace {                                                                                   \
  [[maybe_unused]] const bool identifier##Registered = ::quarvel::cli::RegisterResultWriter(__VA_ARGS__); \
  }
