// Every reader of result files refuses what is not its kind of result with
// the same words: text that is no JSON, no frame, a format version other
// than this program's, another kind; and names the file, the entry and the
// field of a document whose fields are wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "results/ComparedFile.h"
#include "results/DocumentError.h"
#include "results/FuzzDocument.h"
#include "results/SweepChart.h"
#include "store/ImportedRun.h"
#include "store/JsonResultReader.h"

namespace quarvel::results {
namespace {

struct TReaderUnderTest {
  const char* name;
  std::function<void(const std::string& file, const std::string& text)> read;
  const char* takes;  // the end of its refusal of another kind
};

// The message each reader gives; "" when it read the text.
std::string Refusal(const TReaderUnderTest& reader, const std::string& text) {
  // Every reader is given the file name x.json, so the expected messages can spell it out. The
  // store's error type is caught beside TDocumentError; an exception of a third type gets through
  // and fails the calling test.
  try {
    reader.read("x.json", text);
    return "";
  } catch (const TDocumentError& error) {
    return error.what();
  } catch (const store::TImportError& error) {
    return error.what();
  }
}

// The order counts: later tests pick compare as READERS[0] and replay as READERS[3], and the table
// of kinds taken matches its rows by position. A reader put in between must be carried into both.
const std::vector<TReaderUnderTest> READERS = {
    {"compare", [](const std::string& file, const std::string& text) { ComparedFile(file, text); },
     "; compare takes bench results"},
    {"store import",
     [](const std::string& file, const std::string& text) { store::ReadJsonResult(file, text, "1.6.4"); },
     "; the store takes validation, bench and sweep results"},
    {"chart",
     [](const std::string& file, const std::string& text) {
       ReadSweepChart(file, text, sweep::TPatternKind::FirstAbsent, sweep::TTextState::Warm);
     },
     "; quarvel --chart takes a benchmark report or a size sweep's results"},
    {"replay", [](const std::string& file, const std::string& text) { ReadSavedCases(file, text); },
     "; fuzz --replay takes fuzz results or one saved case"},
};

// Both arguments go into the JSON as they stand, so the version can be a number such as 1.0 or,
// with quotes in the argument, a text; the kind may hold a JSON escape. The entries stay empty.
std::string Framed(const std::string& version, const std::string& kind) {
  return R"({"format_version": )" + version + R"(, "kind": ")" + kind + R"(", "context": {}, "entries": []})";
}

TEST(DocumentReader, EveryReaderRefusesTheSameWayWhatIsNotAResultOfThisVersion) {
  const struct {
    std::string text;
    std::string message;
    const char* why;
  } cases[] = {
      {R"({"format_version": 1, )", "x.json is not valid JSON", "cut short"},
      {std::string(100000, '[') + std::string(100000, ']'),
       "x.json nests lists and objects deeper than 12 levels; no result of quarvel-cli does",
       "refused before the parser sees it"},
      {"[1, 2]", "x.json is not a result of quarvel-cli (no \"format_version\")", "JSON, but no object"},
      {R"({"kind": "benchmark", "entries": []})", "x.json is not a result of quarvel-cli (no \"format_version\")",
       "a kind without a version"},
      {Framed("99", "benchmark"), "x.json has format_version 99; this program reads format_version 1", "later"},
      {Framed("4294967297", "benchmark"), "x.json has format_version 4294967297; this program reads format_version 1",
       "2^32 + 1 is no 1, whatever width reads it"},
      {Framed("-1", "benchmark"), "x.json has format_version -1; this program reads format_version 1", "negative"},
      {Framed("1.0", "benchmark"), "x.json has format_version 1.0; this program reads format_version 1",
       "not a whole number"},
      {Framed("\"1\"", "benchmark"), "x.json has format_version \"1\"; this program reads format_version 1", "text"},
      {Framed("0", "benchmark"), "x.json has format_version 0; this program reads format_version 1", "earlier"},
  };
  // The frames with a wrong version are of kind benchmark, which replay does not take; it must
  // still complain of the version, so the version is checked before the kind.
  for (const auto& c : cases)
    for (const TReaderUnderTest& reader : READERS)
      EXPECT_EQ(Refusal(reader, c.text), c.message) << reader.name << ": " << c.why;
}

TEST(DocumentReader, EachReaderNamesWhatAFileOfAnotherKindHoldsAndWhatItTakes) {
  const struct {
    const char* kind;
    const char* holds;
  } kinds[] = {
      {"list", "an entry list"},          {"validation", "a validation result"},
      {"benchmark", "a bench result"},    {"sweep", "a sweep result"},
      {"fuzz", "a fuzz result"},          {"comparison", "a comparison"},
      {"ranking", "a store ranking"},     {"machines", "a store's machine list"},
      {"history", "a store's history of an entry"},
  };
  // The kinds each reader takes, in the order of READERS.
  const std::vector<std::vector<std::string>> takes = {
      {"benchmark"}, {"validation", "benchmark", "sweep"}, {"sweep"}, {"fuzz"}};
  for (std::size_t r = 0; r < READERS.size(); ++r)
    for (const auto& kind : kinds) {
      const std::string message = Refusal(READERS[r], Framed("1", kind.kind));
      const bool taken = std::find(takes[r].begin(), takes[r].end(), kind.kind) != takes[r].end();
      // A taken kind may still be refused, as its frame has no entries; only the words about
      // another kind must be missing. The chart's row holds sweep alone, so it refuses a JSON file
      // of kind benchmark.
      if (taken)
        EXPECT_EQ(message.find(READERS[r].takes), std::string::npos) << READERS[r].name << " takes " << kind.kind;
      else
        EXPECT_EQ(message, std::string("x.json holds ") + kind.holds + READERS[r].takes) << READERS[r].name;
    }
  for (const TReaderUnderTest& reader : READERS)
    EXPECT_EQ(Refusal(reader, Framed("1", "\\u0007bell")),
              std::string("x.json holds results of an unknown kind \"\\u0007bell\"") + reader.takes)
        << reader.name << ": a control character is shown escaped";
}

// Files changed by hand or by a fault: the message names the file, the entry
// and the field, whatever the bytes, and cuts a long name.
TEST(DocumentReader, AFieldOfTheWrongTypeIsNamedWithItsEntry) {
  // Left open twice, inside the time object and its entry: a case going on with }} closes both and
  // may begin a second entry, one going on with } closes the time object and adds fields to the
  // entry.
  const std::string timed = R"({"name": "a", "time_per_call_ns": {"median": 1)";
  const struct {
    std::string entries;
    std::string message;
  } cases[] = {
      {R"({"rank": 1})", "x.json: entry 1 has no \"name\""},
      {R"({"name": "a", "failed": "yes"})", "x.json: entry 1 (a) \"failed\" is string, not true or false"},
      {R"({"name": "a", "failed": null, "total": 3})", "x.json: entry 1 (a) \"failed\" is null, not true or false"},
      {R"({"name": "a", "total": "12"})", "x.json: entry 1 (a) \"total\" is string, not a number"},
      {R"({"name": "a", "time_per_call_ns": 7})", "x.json: entry 1 (a) \"time_per_call_ns\" is number, not an object"},
      {R"({"name": "a", "time_per_call_ns": {"median": [1]}})",
       "x.json: entry 1 (a) \"time_per_call_ns\" \"median\" is array, not a number"},
      {timed + R"(, "interval_low": true}})", "x.json: entry 1 (a) \"time_per_call_ns\" \"interval_low\" is boolean, not a number"},
      {timed + R"(}}, {"name": "b\u0001\u00ff", "note": 5})",
       "x.json: entry 2 (b\\x01\\xc3\\xbf) \"note\" is number, not a string"},
      {timed + R"(}, "rank": 2.5})", "x.json: entry 1 (a) \"rank\" is not a whole number"},
      {timed + R"(}, "rank": -2})", "x.json: entry 1 (a) \"rank\" is not a whole number of zero or more"},
      {timed + R"(}}, {"name": "b", "total": 5})", "x.json mixes repeated and single runs"},
  };
  for (const auto& c : cases) {
    const std::string text = R"({"format_version": 1, "kind": "benchmark", "entries": [)" + c.entries + "]}";
    EXPECT_EQ(Refusal(READERS[0], text), c.message) << c.entries;
  }
  // 60 of the 1000 letters are kept and three dots follow, so the field and the fault stay in
  // sight.
  const std::string longName(1000, 'n');
  const std::string message =
      Refusal(READERS[0], R"({"format_version": 1, "kind": "benchmark", "entries": [{"name": ")" + longName +
                              R"(", "total": "x"}]})");
  EXPECT_EQ(message, "x.json: entry 1 (" + std::string(60, 'n') + "...) \"total\" is string, not a number");
}

// What each reader itself asks of the typed values, on top of their types.
TEST(DocumentReader, ReadersCheckWhatTheirFiguresMean) {
  const auto bench = [](const std::string& entries) {
    return R"({"format_version": 1, "kind": "benchmark", "entries": [)" + entries + "]}";
  };
  // -3 is a number and passes the check of types; it is refused for what it means.
  EXPECT_EQ(Refusal(READERS[0], bench(R"({"name": "a", "total": -3})")),
            "x.json: entry 1 (a) \"total\" is not a figure of zero or more");
  EXPECT_EQ(Refusal(READERS[0], bench(R"({"name": "a"})")),
            "x.json: entry 1 (a) has neither \"time_per_call_ns\" nor \"total\"");
  // A null failure stands for an entry without a failing case: the file is of the right kind, but
  // has nothing to replay.
  EXPECT_EQ(Refusal(READERS[3], R"({"format_version": 1, "kind": "fuzz", "entries": [{"name": "a", "failure": null}]})"),
            "x.json holds no failing case to replay");
  // The pattern's residue of 64 is one past the highest allowed. The line breaks inside the raw
  // string are only white space to JSON.
  const std::string placement =
      R"("placement": {"same_pointer": false, "pattern": {"form": "counted", "edge": "inside", "residue": 64,
         "terminator": 0, "ref_count": -1}, "text": {"form": "counted", "edge": "inside", "residue": 0,
         "terminator": 0, "ref_count": -1}})";
  // A saved case has no format_version and no kind, yet replay reads it; the message then says
  // "the saved case" in place of an entry number.
  EXPECT_EQ(Refusal(READERS[3], R"({"pattern_hex": "61", "text_hex": "61", "offset": 1, )" + placement + "}"),
            "x.json: the saved case \"placement\" \"pattern\" \"residue\" is not a whole number from 0 to 63");
  // The same placement with its residue of 64 comes along, but the single digit in pattern_hex is
  // what gets named: that field is checked before the placement.
  EXPECT_EQ(Refusal(READERS[3], R"({"pattern_hex": "6", "text_hex": "61", "offset": 1, )" + placement + "}"),
            "x.json: the saved case \"pattern_hex\" is not hexadecimal, two digits a byte");
}

}  // namespace
}  // namespace quarvel::results
