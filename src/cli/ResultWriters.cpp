/*
 * Holds the output forms in one registry that RegisterResultWriter fills during static
 * initialisation. The lookups hand out pointers and references into it, which stay valid as it
 * grows because each writer is a heap object of its own.
 */
#include "cli/ResultWriters.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace quarvel::cli {
namespace {

// Filled while the program's static objects are made, read afterwards.
std::vector<std::unique_ptr<TResultWriter>>& Registry() {
  // Built on the first call, so registration works whichever file's static objects are made first.
  static std::vector<std::unique_ptr<TResultWriter>> writers;
  return writers;
}

}  // namespace

bool RegisterResultWriter(TResultWriter writer) {
  // For a writer registered by a static object, this throw ends the program before main.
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

const TResultWriter& ResultWriter(const std::string& name) {
  for (const std::unique_ptr<TResultWriter>& writer : Registry())
    if (writer->name == name) return *writer;
  throw std::invalid_argument("no output form is named " + name);
}

}  // namespace quarvel::cli
