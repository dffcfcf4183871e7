// The frame every result document shares: {"format_version", "kind",
// "context", "entries"} (a ranking holds "classes" instead of "entries"),
// the one format version of them all, the kinds, and the first steps of
// every reader: the JSON parsed once, the version and the kind checked with
// the same words whichever command reads the file.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "results/DocumentError.h"
#include "results/FieldTable.h"
#include "results/FrameKeys.h"

namespace quarvel::results {

// Raised when the shape of a result document changes incompatibly; a
// reader refuses any other version.
inline constexpr int RESULT_FORMAT_VERSION = 1;

enum class TDocumentKind { List, Validation, Benchmark, Sweep, Fuzz, Comparison, Ranking, Machines, History };

// The "kind" member: "list", "validation", "benchmark", ...
const char* KindName(TDocumentKind kind);

// What a reader is and takes, for its messages: {"compare", "bench results", {Benchmark}}.
struct TReader {
  const char* name;
  const char* takes;
  std::vector<TDocumentKind> kinds;
};

// A parsed document whose version and kind a reader accepted.
struct TDocument {
  std::string file;  // as messages name it
  TDocumentKind kind = TDocumentKind::List;
  TReadJson json;
  const TReadJson& Member(const char* key) const;  // null when absent
  TPlace Place(const char* key) const { return {&file, std::string("\"") + key + "\""}; }
};

// Parses Text and checks its version and kind; raises TDocumentError
// ("x.json holds a sweep result; compare takes bench results").
TDocument ReadDocument(const std::string& file, std::string_view text, const TReader& reader);

// The two steps of ReadDocument: the JSON parsed (refused when it is not
// JSON or nests deeper than a result does), then its version and kind.
TReadJson ParseJson(const std::string& file, std::string_view text);
TDocument CheckDocument(const std::string& file, TReadJson json, const TReader& reader);

// Whether parsed JSON is framed as a result document (a "format_version" or
// a "kind"), whatever its version, rather than something else.
bool IsFramed(const TReadJson& json);

// Where entry Number (from 1) of a document sits, named after its name
// when it has one: "entry 3 (PosEx_Vell_IA32_6_a)".
TPlace EntryPlace(const TDocument& document, std::size_t number, const TReadJson& entry);

// The document's entries, each read as a TEntry; a document without an
// "entries" list is refused.
template <class TEntry>
std::vector<TEntry> ReadEntries(const TDocument& document) {
  const TReadJson& entries = document.Member(ENTRIES_KEY);
  if (!entries.is_array()) TPlace{&document.file, "the document"}.Wrong("has no \"entries\" list");
  std::vector<TEntry> read;
  for (std::size_t i = 0; i < entries.size(); ++i)
    read.push_back(ReadAs<TEntry>(entries[i], EntryPlace(document, i + 1, entries[i])));
  return read;
}

// The document's context read as a T; an absent context reads as T's defaults.
template <class T>
T ReadContext(const TDocument& document) {
  const TReadJson& context = document.Member(CONTEXT_KEY);
  return context.is_null() ? T{} : ReadAs<T>(context, document.Place(CONTEXT_KEY));
}

// A document's text: indented by two spaces, ending with a line feed.
std::string DocumentText(TDocumentKind kind, const TJson& context, const TJson& body,
                         const char* bodyKey = ENTRIES_KEY);

}  // namespace quarvel::results
