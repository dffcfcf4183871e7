#include "external/IsolatedRuns.h"

#include <algorithm>
#include <optional>

#include "external/CandidateLoader.h"
#include "external/ChildProcess.h"
#include "external/LoadError.h"
#include "harness/CandidateUnderTest.h"
#include "harness/ReportLine.h"
#include "harness/ValidationTestTable.h"
#include "harness/RandomGenerator.h"

namespace quarvel::external {
namespace {

// What every child sends first: the candidate loaded (its alignment digit
// and skip reason), or why it could not be. The candidate's function when it
// may run here.
TPosExFunction LoadAndAnnounce(TReportChannel& channel, const TCandidateLibrary& source) {
  TLoadedCandidate loaded;
  try {
    loaded = LoadCandidate(source);
  } catch (const TLoadError& error) {
    channel.Send(TMessageType::LoadFailed,
                 TPayloadWriter().U32(static_cast<uint32_t>(error.Kind())).Bytes(error.what()).Payload());
    return nullptr;
  }
  channel.Send(TMessageType::Loaded,
               TPayloadWriter().U32(static_cast<uint8_t>(AlignmentDigit(loaded.function))).Bytes(loaded.skipReason).Payload());
  return loaded.skipReason.empty() ? loaded.function : nullptr;
}

// The parent's view of the first report.
struct TLoadReport {
  bool loaded = false;
  char alignmentDigit = '0';
  std::string skipReason;
  std::optional<TLoadError> error;
};

constexpr TLoadErrorKind LAST_LOAD_ERROR_KIND = TLoadErrorKind::CrashedWhileLoading;

bool ReadLoadReport(const TMessage& message, TLoadReport& report) {
  if (message.type == TMessageType::Loaded) {
    if (report.loaded || report.error) throw TProtocolError("the candidate's process reported its loading twice");
    TPayloadReader reader(message.payload);
    const uint32_t digit = reader.U32();
    report.skipReason = reader.Bytes();
    reader.End();
    const std::string digits = "0123456789ABCDEF";
    if (digit > 0xFF || digits.find(static_cast<char>(digit)) == std::string::npos)
      throw TProtocolError("the candidate's process sent a bad alignment digit");
    report.alignmentDigit = static_cast<char>(digit);
    report.loaded = true;
    return true;
  }
  if (message.type == TMessageType::LoadFailed) {
    if (report.loaded || report.error) throw TProtocolError("the candidate's process reported its loading twice");
    TPayloadReader reader(message.payload);
    const uint32_t kind = reader.U32();
    std::string text = reader.Bytes();
    reader.End();
    if (kind > static_cast<uint32_t>(LAST_LOAD_ERROR_KIND))
      throw TProtocolError("the candidate's process sent an unknown load error");
    report.error.emplace(static_cast<TLoadErrorKind>(kind), text);
    return true;
  }
  if (!report.loaded) throw TProtocolError("the candidate's process reported before loading");
  return false;
}


// A child that died while the library was being loaded.
TLoadError CrashWhileLoading(const TCandidateLibrary& source, const TChildEnd& end) {
  return TLoadError(TLoadErrorKind::CrashedWhileLoading,
                    "candidate " + Quoted(source.path) + " crashed while loading: " + DescribeEnd(end) +
                        " in the library's start-up code");
}

std::string FileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteFailure(TPayloadWriter& writer, const TValidationFailure& failure) {
  writer.I32(failure.test).Bytes(failure.pattern).Bytes(failure.text).I32(failure.offset);
  writer.OptionalI32(failure.expected).OptionalI32(failure.returned).Bytes(failure.reason).Bytes(failure.message);
}

TValidationFailure ReadFailure(TPayloadReader& reader) {
  TValidationFailure failure;
  failure.test = reader.I32();
  failure.pattern = reader.Bytes();
  failure.text = reader.Bytes();
  failure.offset = reader.I32();
  failure.expected = reader.OptionalI32();
  failure.returned = reader.OptionalI32();
  failure.reason = reader.Bytes();
  failure.message = reader.Bytes();
  return failure;
}

// What the parent writes for a loaded candidate that did not get to its
// result: the load error, a crash while loading, or how the child ended.
std::string EndedBadly(const TCandidateLibrary& source, const TLoadReport& report, const TChildEnd& end,
                       const std::string& where) {
  if (report.error) return report.error->what();
  if (!report.loaded) return CrashWhileLoading(source, end).what();
  return DescribeEnd(end) + " " + where;
}

// The payload of a job's one result: any other report after the loading,
// or a second result, breaks the protocol.
TPayloadReader OnlyResult(const TMessage& message, bool resultSeen) {
  if (resultSeen || message.type != TMessageType::Result)
    throw TProtocolError("the candidate's process sent an unexpected report");
  return TPayloadReader(message.payload);
}

bool Declined(const TLoadReport& report, const TChildEnd& end) {
  return report.loaded && !report.skipReason.empty() && end.kind == TChildEnd::TKind::Finished;
}

void WriteTimes(TPayloadWriter& writer, const TPerCallTimes& times) {
  writer.Double(times.sub1).Double(times.sub2).Double(times.total);
}

TPerCallTimes ReadTimes(TPayloadReader& reader) {
  TPerCallTimes times;
  times.sub1 = reader.Double();
  times.sub2 = reader.Double();
  times.total = reader.Double();
  return times;
}

}  // namespace

std::vector<TExternalCandidate> NameCandidates(const std::vector<TCandidateLibrary>& sources,
                                               const std::vector<std::string>& builtInNames) {
  std::vector<TExternalCandidate> named;
  for (const TCandidateLibrary& source : sources) {
    const auto sameSymbol = std::count_if(sources.begin(), sources.end(), [&](const TCandidateLibrary& other) {
      return other.symbol == source.symbol;
    });
    const bool builtIn = std::find(builtInNames.begin(), builtInNames.end(), source.symbol) != builtInNames.end();
    const bool ambiguous = sameSymbol > 1 || builtIn;
    named.push_back({source, ambiguous ? source.symbol + " (" + FileName(source.path) + ")" : source.symbol});
  }
  // Two copies of one file under one symbol: number them so each line is told apart.
  for (std::size_t i = 0; i < named.size(); ++i) {
    int copy = 1;
    for (std::size_t j = i + 1; j < named.size(); ++j)
      if (named[j].name == named[i].name) named[j].name += " #" + std::to_string(++copy);
  }
  return named;
}

TProbe ProbeCandidate(const TCandidateLibrary& source, std::chrono::milliseconds timeout) {
  TLoadReport report;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        LoadAndAnnounce(channel, source);
      },
      timeout, [&](const TMessage& message) {
        if (!ReadLoadReport(message, report)) throw TProtocolError("the candidate's process reported too much");
      });
  if (report.error) throw *report.error;
  if (!report.loaded || end.kind != TChildEnd::TKind::Finished) throw CrashWhileLoading(source, end);
  return {report.alignmentDigit, report.skipReason};
}

TExternalValidation ValidateInChild(const TExternalCandidate& candidate, uint32_t startRandomState,
                                    std::chrono::milliseconds timeout, const std::function<void(int test)>& testStarted) {
  TLoadReport report;
  int currentTest = 0;
  uint32_t stateAtTest = startRandomState;
  std::optional<TValidationOutcome> result;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        const TValidationOutcome outcome =
            ValidateCandidateFrom({candidate.name, function}, startRandomState, [&](int test) {
              channel.Send(TMessageType::TestStarted,
                           TPayloadWriter().I32(test).U32(ValidationRandom.State()).Payload());
            });
        TPayloadWriter writer;
        writer.Bool(outcome.passed).U32(outcome.endRandomState).Bool(outcome.failure.has_value());
        if (outcome.failure) WriteFailure(writer, *outcome.failure);
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report)) return;
        if (result) throw TProtocolError("the candidate's process reported after its result");
        TPayloadReader reader(message.payload);
        if (message.type == TMessageType::TestStarted) {
          const int test = reader.I32();
          const uint32_t state = reader.U32();
          reader.End();
          if (test <= currentTest || test > ValidationTestCount()) throw TProtocolError("the candidate's process reported tests out of order");
          currentTest = test;
          stateAtTest = state;
          if (testStarted) testStarted(test);
        } else if (message.type == TMessageType::Result) {
          TValidationOutcome outcome;
          outcome.passed = reader.Bool();
          outcome.endRandomState = reader.U32();
          if (reader.Bool()) outcome.failure = ReadFailure(reader);
          reader.End();
          if (outcome.passed == outcome.failure.has_value() || (outcome.passed && currentTest != ValidationTestCount()))
            throw TProtocolError("the candidate's process sent a result that does not add up");
          result = std::move(outcome);
        } else {
          throw TProtocolError("the candidate's process sent an unexpected report");
        }
      });

  TExternalValidation validation;
  TValidationOutcome& outcome = validation.outcome;
  outcome.name = candidate.name;
  outcome.alignmentDigit = report.alignmentDigit;
  outcome.endRandomState = startRandomState;
  if (Declined(report, end)) {
    validation.skipReason = report.skipReason;
    outcome.reportLine = SkippedValidationReportLine(outcome.name, outcome.alignmentDigit, report.skipReason);
    return validation;
  }
  if (result && end.kind == TChildEnd::TKind::Finished) {
    outcome.passed = result->passed;
    outcome.failure = std::move(result->failure);
    outcome.endRandomState = result->endRandomState;
  } else {
    // The child ended badly: the reason, and the test that was running.
    TValidationFailure failure;
    failure.test = currentTest;
    if (report.error)
      failure.reason = report.error->what();
    else if (!report.loaded)
      failure.reason = CrashWhileLoading(candidate.source, end).what();
    else
      failure.reason = DescribeEnd(end) + (currentTest > 0 ? " in test " + std::to_string(currentTest)
                                                            : std::string(" before the first test"));
    outcome.failure = std::move(failure);
    outcome.passed = false;
    // The state the sequential run had reached: the start of the failing test.
    outcome.endRandomState = stateAtTest;
  }
  outcome.reportLine = ValidationReportLine(outcome.name, outcome.alignmentDigit, outcome.passed);
  return validation;
}

TExternalBenchmark BenchmarkInChild(const TExternalCandidate& candidate, std::chrono::milliseconds timeout) {
  TLoadReport report;
  std::optional<TBenchmarkScores> result;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        const TBenchmarkScores scores = BenchmarkCandidate({candidate.name, function});
        channel.Send(TMessageType::Result, TPayloadWriter()
                                               .Bool(scores.failed)
                                               .Double(scores.score1)
                                               .Double(scores.score2)
                                               .Double(scores.total)
                                               .Bytes(scores.failureReason)
                                               .Bytes(scores.reportLine)
                                               .Payload());
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report)) return;
        TPayloadReader reader = OnlyResult(message, result.has_value());
        TBenchmarkScores scores;
        scores.failed = reader.Bool();
        scores.score1 = reader.Double();
        scores.score2 = reader.Double();
        scores.total = reader.Double();
        scores.failureReason = reader.Bytes();
        scores.reportLine = reader.Bytes();
        reader.End();
        // The line must be the one the parent would have written for this name.
        if (scores.reportLine.rfind(candidate.name + '\t' + report.alignmentDigit + '\t', 0) != 0)
          throw TProtocolError("the candidate's process sent a report line for another candidate");
        result = std::move(scores);
      });

  TExternalBenchmark benchmark;
  benchmark.alignmentDigit = report.alignmentDigit;
  if (Declined(report, end)) {
    benchmark.skipReason = report.skipReason;
    return benchmark;
  }
  if (result && end.kind == TChildEnd::TKind::Finished) {
    benchmark.scores = std::move(*result);
    return benchmark;
  }
  benchmark.failureReason = EndedBadly(candidate.source, report, end, "in the benchmark");
  benchmark.scores.failed = true;
  benchmark.scores.reportLine = FailedBenchmarkReportLine(candidate.name, benchmark.alignmentDigit);
  return benchmark;
}

TExternalTiming TimeInChild(const TExternalCandidate& candidate, const TPrecisionPasses& passes,
                            std::chrono::milliseconds timeout) {
  TLoadReport report;
  std::optional<TPrecisionTiming> result;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        TPrecisionTiming timing = TimeWorkloadsOnce(function, passes);
        if (!timing.failed) timing = TimeWorkloadsOnce(function, passes);
        TPayloadWriter writer;
        writer.Bool(timing.failed).Bytes(timing.failure);
        WriteTimes(writer, timing.wall);
        WriteTimes(writer, timing.thread);
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report)) return;
        TPayloadReader reader = OnlyResult(message, result.has_value());
        TPrecisionTiming timing;
        timing.failed = reader.Bool();
        timing.failure = reader.Bytes();
        timing.wall = ReadTimes(reader);
        timing.thread = ReadTimes(reader);
        reader.End();
        result = std::move(timing);
      });

  TExternalTiming timing;
  if (Declined(report, end)) {
    timing.skipReason = report.skipReason;
  } else if (result && end.kind == TChildEnd::TKind::Finished) {
    timing.timing = std::move(*result);
  } else {
    timing.timing.failed = true;
    timing.timing.failure = EndedBadly(candidate.source, report, end, "in the benchmark");
  }
  return timing;
}

}  // namespace quarvel::external
