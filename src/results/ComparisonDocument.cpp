#include "results/ComparisonDocument.h"

#include "results/ResultDocument.h"

namespace quarvel::results {

TComparisonDocument ReadComparisonDocument(const TDocument& document) {
  TComparisonDocument read;
  read.machine = ReadContext<TMachineContext>(document);
  read.comparison = ReadContext<TComparisonContext>(document);
  const TReadJson& context = document.Member(CONTEXT_KEY);
  if (context.is_object() && context.contains("fail_above")) read.gate = ReadContext<TGateContext>(document);
  const TReadJson& entries = document.Member(ENTRIES_KEY);
  if (!entries.is_array()) TPlace{&document.file, "the document"}.Wrong("has no \"entries\" list");
  const std::size_t files = read.comparison.comparedFiles.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TPlace place = EntryPlace(document, i + 1, entries[i]);
    const auto summary = entries[i].is_object() ? entries[i].find("summary") : entries[i].end();
    std::size_t cells = 0;
    if (summary != entries[i].end() && summary->is_boolean() && summary->get<bool>()) {
      if (read.mean) place.Wrong("is a second row of means");
      read.mean = ReadAs<TMeanRowFields>(entries[i], place);
      cells = read.mean->files.size();
    } else {
      if (read.mean) place.Wrong("follows the row of means");
      cells = read.rows.emplace_back(ReadAs<TComparedRowFields>(entries[i], place)).files.size();
    }
    if (cells != files)
      place.In("files").Wrong("has " + std::to_string(cells) + " files; the context describes " +
                              std::to_string(files));
  }
  return read;
}

}  // namespace quarvel::results
