/*
 * Reads and writes the frame around every result. Reading runs in a fixed order: the nesting scan,
 * the parse, the version, the kind, and last whether the reader takes that kind; the first step
 * that fails raises TDocumentError. The KINDS table serves both directions, KindOfName for reading
 * and KindName for writing.
 */
#include "results/ResultDocument.h"

#include <algorithm>

#include "platform/PrintableText.h"

namespace quarvel::results {
namespace {

// Deeper than any result of this program nests (a sweep's interval inside
// its cell inside its entry inside the list inside the document): read
// before the document is built, so that no deep text reaches the parser.
constexpr int MAX_NESTING = 12;

struct TKindWords {
  TDocumentKind kind;
  const char* name;
  const char* what;  // "x.json holds <what>"
};

// A new TDocumentKind needs a row here: without one its name reads as unknown and KindName writes
// an empty string for it.
constexpr TKindWords KINDS[] = {
    {TDocumentKind::List, "list", "an entry list"},
    {TDocumentKind::Validation, "validation", "a validation result"},
    {TDocumentKind::Benchmark, "benchmark", "a bench result"},
    {TDocumentKind::Sweep, "sweep", "a sweep result"},
    {TDocumentKind::Fuzz, "fuzz", "a fuzz result"},
    {TDocumentKind::Comparison, "comparison", "a comparison"},
    {TDocumentKind::Ranking, "ranking", "a store ranking"},
    {TDocumentKind::Machines, "machines", "a store's machine list"},
    {TDocumentKind::History, "history", "a store's history of an entry"},
};

// Null for a name that is no string, which includes an absent "kind", since Member then gives a
// null value. The pointer leads into the static table and stays valid.
const TKindWords* KindOfName(const TReadJson& name) {
  if (!name.is_string()) return nullptr;
  for (const TKindWords& words : KINDS)
    if (name.get<std::string>() == words.name) return &words;
  return nullptr;
}

// True when brackets outside strings nest deeper than Limit.
bool NestsDeeperThan(std::string_view text, int limit) {
  // For [{"a":"]["}] the depth reaches 2: the brackets inside the string are passed over.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 12 the thirteenth open bracket ends the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket can take the depth below zero, but the parser stops at that
      // bracket, so nothing deeper behind it is built.
      --depth;
    }
  }
  return false;
}

// A value of the file as a message shows it: short, one line.
std::string Shown(const TReadJson& value) {
  constexpr std::size_t SHOWN = 40;
  // Pure ASCII output means the cut at 40 bytes cannot split a character, and bytes that are not
  // UTF-8 are replaced instead of raising an error inside an error message.
  const std::string text = value.dump(-1, ' ', true, TReadJson::error_handler_t::replace);
  return text.size() <= SHOWN ? text : text.substr(0, SHOWN) + "...";
}

}  // namespace

const char* KindName(TDocumentKind kind) {
  for (const TKindWords& words : KINDS)
    if (words.kind == kind) return words.name;
  return "";
}

const TReadJson& TDocument::Member(const char* key) const {
  // Static, so that a reference to it can be returned; a found member's reference lives only as
  // long as the document's JSON.
  static const TReadJson NONE;
  const auto found = json.find(key);
  return found == json.end() ? NONE : *found;
}

TPlace EntryPlace(const TDocument& document, std::size_t number, const TReadJson& entry) {
  constexpr std::size_t NAME_SHOWN = 60;
  std::string where = "entry " + std::to_string(number);
  const auto name = entry.is_object() ? entry.find("name") : entry.end();
  if (entry.is_object() && name != entry.end() && name->is_string())
    where += " (" + platform::PrintableText(name->get<std::string>(), NAME_SHOWN) + ")";
  // The place points at the document's file name, so the document must outlive it.
  return {&document.file, where};
}

TReadJson ParseJson(const std::string& file, std::string_view text) {
  if (NestsDeeperThan(text, MAX_NESTING))
    throw TDocumentError(file + " nests lists and objects deeper than " + std::to_string(MAX_NESTING) +
                         " levels; no result of quarvel-cli does");
  // With exceptions off, a syntax error comes back as a discarded value, which the next line turns
  // into a TDocumentError.
  TReadJson json = TReadJson::parse(text, nullptr, false);
  if (json.is_discarded()) throw TDocumentError(file + " is not valid JSON");
  return json;
}

bool IsFramed(const TReadJson& json) {
  return json.is_object() && (json.contains(FORMAT_VERSION_KEY) || json.contains(KIND_KEY));
}

TDocument ReadDocument(const std::string& file, std::string_view text, const TReader& reader) {
  return CheckDocument(file, ParseJson(file, text), reader);
}

TDocument CheckDocument(const std::string& file, TReadJson json, const TReader& reader) {
  // List only fills the member until the kind is known; the real one is set at the end.
  TDocument document{file, TDocumentKind::List, std::move(json)};
  const auto version = document.json.is_object() ? document.json.find(FORMAT_VERSION_KEY) : document.json.end();
  if (!document.json.is_object() || version == document.json.end())
    throw TDocumentError(file + " is not a result of quarvel-cli (no \"format_version\")");
  // 1.0, "1" and 4294967297 are not 1.
  const bool known = version->is_number_integer() && !version->is_number_float() &&
                     version->get<std::int64_t>() == RESULT_FORMAT_VERSION;
  // The version is compared in 64 bits, as 4294967297 cut to 32 bits would be 1. It is settled
  // before the kind, so a file of another version is refused for its version even if its kind is
  // unknown too.
  if (!known)
    throw TDocumentError(file + " has format_version " + Shown(*version) + "; this program reads format_version " +
                         std::to_string(RESULT_FORMAT_VERSION));
  const TKindWords* kind = KindOfName(document.Member(KIND_KEY));
  const std::string takes = std::string("; ") + reader.name + " takes " + reader.takes;
  if (!kind) throw TDocumentError(file + " holds results of an unknown kind " + Shown(document.Member(KIND_KEY)) + takes);
  // Gives, for a sweep file handed to replay: "x.json holds a sweep result; fuzz --replay takes
  // fuzz results or one saved case".
  if (std::find(reader.kinds.begin(), reader.kinds.end(), kind->kind) == reader.kinds.end())
    throw TDocumentError(file + " holds " + kind->what + takes);
  document.kind = kind->kind;
  return document;
}

// Assigns the members in the frame's order, with the body last under bodyKey. The dump is strict
// about text: a string that is not UTF-8 makes the JSON library throw.
std::string DocumentText(TDocumentKind kind, const TJson& context, const TJson& body, const char* bodyKey) {
  TJson document;
  document[FORMAT_VERSION_KEY] = RESULT_FORMAT_VERSION;
  document[KIND_KEY] = KindName(kind);
  document[CONTEXT_KEY] = context;
  document[bodyKey] = body;
  return document.dump(2) + '\n';
}

}  // namespace quarvel::results
