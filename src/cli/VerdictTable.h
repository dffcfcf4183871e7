// What validate and fuzz both write of an entry: its place, name, alignment
// digit and verdict, the failing call's input and results, and the summary
// line that counts the verdicts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/OutputFormat.h"
#include "cli/ResultTable.h"
#include "platform/ByteText.h"

namespace quarvel::cli {

// The call a failing entry got wrong.
struct TFailingCall {
  std::string reason;
  int32_t offset = 0;
  std::optional<int32_t> expected;  // what a correct PosEx returns
  std::optional<int32_t> returned;  // empty when the call faulted
  std::string pattern, text;        // any bytes
};

// An entry's verdict. A row type of validate or fuzz derives from it.
struct TVerdictEntry {
  std::optional<std::size_t> index;  // in the table; empty for a loaded candidate
  std::string name;
  char alignmentDigit = '0';
  std::string skipReason;               // empty: the entry ran
  bool failed = false;                  // it ran and failed
  std::optional<TFailingCall> failure;  // the call it failed on, where one is known
};

// "Passed", "Failed" or "skipped: <reason>".
std::string VerdictText(const TVerdictEntry& entry);

// The columns index, name, digit and verdict.
template <class TRow>
std::vector<TColumn<TRow>> VerdictColumns() {
  return {
      {"index", "index", [](const TRow& r) { return OptionalCell(r.index); }, true},
      {"name", "name", [](const TRow& r) -> TCell { return r.name; }},
      {"alignment_digit", "digit", [](const TRow& r) -> TCell { return std::string(1, r.alignmentDigit); }},
      {"verdict", "verdict", [](const TRow& r) -> TCell { return VerdictText(r); }},
  };
}

// The CSV columns of the failing call, empty for an entry that did not fail.
template <class TRow>
std::vector<TColumn<TRow>> FailingCallColumns() {
  const auto of = [](TCell (*value)(const TFailingCall&)) {
    return [value](const TRow& r) { return r.failure ? value(*r.failure) : TCell(); };
  };
  return {
      {"reason", "", of([](const TFailingCall& f) -> TCell { return f.reason; })},
      {"offset", "", of([](const TFailingCall& f) -> TCell { return f.offset; })},
      {"expected", "", of([](const TFailingCall& f) { return OptionalCell(f.expected); })},
      {"returned", "", of([](const TFailingCall& f) { return OptionalCell(f.returned); })},
      {"pattern_hex", "", of([](const TFailingCall& f) -> TCell { return platform::HexBytes(f.pattern); })},
      {"text_hex", "", of([](const TFailingCall& f) -> TCell { return platform::HexBytes(f.text); })},
  };
}

// The counts of the verdicts of a run.
class TVerdictCount {
 public:
  void Add(const TVerdictEntry& entry);
  std::size_t Failed() const { return failed_; }
  // "3 passed, 1 failed of 4", with ", 1 skipped" before " of" when any were.
  std::string Summary() const;

 private:
  std::size_t total_ = 0, failed_ = 0, skipped_ = 0;
};

}  // namespace quarvel::cli
