/*
 * Holds the process's one list of result writers, which registration fills and the lookups read.
 * Lookup by name walks the list as registered, while lookup by kind filters the copy sorted by
 * place, so both listings agree on their order. The pointers and references handed out stay valid
 * as the list grows, because each writer has a heap object of its own and none is removed.
 */
#include "cli/ResultWriters.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace quarvel::cli {
namespace {

// Filled while the program's static objects are made, read afterwards.
std::vector<std::unique_ptr<TResultWriter>>& Registry() {
  // Made on the first call, so a writer that registers from another file's static initialiser
  // finds the list ready in whatever order the files are initialised.
  static std::vector<std::unique_ptr<TResultWriter>> writers;
  return writers;
}

}  // namespace

bool RegisterResultWriter(TResultWriter writer) {
  for (const std::unique_ptr<TResultWriter>& known : Registry())
    if (known->name == writer.name) throw std::logic_error("two result writers are named " + writer.name);
  Registry().push_back(std::make_unique<TResultWriter>(std::move(writer)));
  return true;
}

std::vector<const TResultWriter*> ResultWriters() {
  std::vector<const TResultWriter*> writers;
  for (const std::unique_ptr<TResultWriter>& writer : Registry()) writers.push_back(writer.get());
  std::stable_sort(writers.begin(), writers.end(),
                   [](const TResultWriter* a, const TResultWriter* b) { return a->place < b->place; });
  return writers;
}

std::vector<const TResultWriter*> ResultWritersFor(const std::vector<results::TDocumentKind>& kinds) {
  std::vector<const TResultWriter*> writers;
  for (const TResultWriter* writer : ResultWriters())
    if (std::any_of(kinds.begin(), kinds.end(), [writer](results::TDocumentKind kind) { return WritesKind(*writer, kind); }))
      writers.push_back(writer);
  return writers;
}

bool WritesKind(const TResultWriter& writer, results::TDocumentKind kind) {
  return writer.kinds.empty() || std::find(writer.kinds.begin(), writer.kinds.end(), kind) != writer.kinds.end();
}

const TResultWriter& ResultWriter(const std::string& name) {
  for (const std::unique_ptr<TResultWriter>& writer : Registry())
    if (writer->name == name) return *writer;
  throw std::invalid_argument("no output form is named " + name);
}

}  // namespace quarvel::cli
