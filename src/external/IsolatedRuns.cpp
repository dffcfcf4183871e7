#include "external/IsolatedRuns.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "candidates/PosExRTLUnit.h"
#include "candidates/SharedString.h"
#include "external/CandidateChildReports.h"
#include "external/CandidateLoader.h"
#include "external/CheckedCall.h"
#include "external/Sandbox.h"
#include "external/TimingClaims.h"
#include "harness/BenchmarkAnswers.h"
#include "harness/BenchmarkData.h"
#include "harness/BenchmarkMeasurement.h"
#include "harness/CandidateUnderTest.h"
#include "harness/HarnessEnvironment.h"
#include "harness/RandomGenerator.h"
#include "harness/ReportLine.h"
#include "harness/SampledCalls.h"
#include "harness/TableCopies.h"
#include "harness/ValidationObserver.h"
#include "harness/ValidationTestTable.h"
#include "platform/FaultGuard.h"
#include "platform/PerformanceCounter.h"

namespace quarvel::external {
namespace {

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

// What a validation child reports: its outcome, and the digest of the
// answers its candidate gave, in order.
struct TChildValidation {
  TValidationOutcome outcome;
  TAnswersDigest answers;
};

void WriteDigest(TPayloadWriter& writer, const TAnswersDigest& answers) {
  writer.U32(static_cast<uint32_t>(answers.digest)).U32(static_cast<uint32_t>(answers.digest >> 32));
  writer.U32(static_cast<uint32_t>(answers.calls)).U32(static_cast<uint32_t>(answers.calls >> 32));
}

TAnswersDigest ReadDigest(TPayloadReader& reader) {
  TAnswersDigest answers;
  answers.digest = reader.U32();
  answers.digest |= static_cast<uint64_t>(reader.U32()) << 32;
  answers.calls = reader.U32();
  answers.calls |= static_cast<uint64_t>(reader.U32()) << 32;
  return answers;
}

void WriteAnswers(TPayloadWriter& writer, const TWorkloadAnswers& answers) {
  WriteDigest(writer, answers.sub1);
  WriteDigest(writer, answers.sub2);
}

TWorkloadAnswers ReadAnswers(TPayloadReader& reader) {
  TWorkloadAnswers answers;
  answers.sub1 = ReadDigest(reader);
  answers.sub2 = ReadDigest(reader);
  return answers;
}

// Why a candidate whose timed calls did not give the reference's answers,
// call for call, fails; the checked re-run (WrongAnswerInChild) names the
// first wrong pair where it finds one.
constexpr std::string_view TIMED_ANSWERS_DIFFER = "its timed calls did not give the reference's answers";

std::string WrongTimedAnswers(const TExternalCandidate& candidate, std::chrono::milliseconds timeout) {
  const std::optional<std::string> wrong = WrongAnswerInChild(candidate, timeout);
  return std::string(TIMED_ANSWERS_DIFFER) + (wrong ? " (" + *wrong + ")" : std::string());
}

// The answers of a trusted entry folded as the checking stub folds a
// candidate's; only one thread of the program folds at a time.
struct TFolding {
  TPosExFunction entry = nullptr;
  TAnswerFold fold;
};
TFolding* folding = nullptr;

int32_t FoldedEntry(CountedString SubStr, CountedString S, int32_t Offset) {
  const int32_t answer = folding->entry(SubStr, S, Offset);
  folding->fold.Add(answer);
  return answer;
}

// Thrown from a test's start to stop a run no longer needed.
struct TAnswersNotNeeded {};

// A run that passes gives exactly the expected answers, call for call,
// whichever entry gives them: the reference's. An entry written in assembly
// gives them at full speed also where the program is built with sanitizers
// (the reference is compiled code, several times slower there), so it goes
// first, and the reference itself only when that entry did not pass.
constexpr std::string_view QUICK_ANSWERS_ENTRY = "PosEx_Tarq_IA32_3_a";

std::vector<TPosExFunction> TrustedEntries() {
  std::vector<TPosExFunction> entries;
  for (const TCandidateUnderTest& entry : BuiltInCandidates())
    if (entry.name == QUICK_ANSWERS_ENTRY) entries.push_back(entry.function);
  entries.push_back(PosEx_RTLFixed);
  return entries;
}

// The twenty tests in this process, from the same random state as the
// candidate's: the answers a passing candidate must give, call for call.
// Empty when wanted() turned false before the end.
std::optional<TAnswersDigest> ReferenceAnswers(uint32_t startRandomState, const std::function<bool()>& wanted) {
  static std::mutex oneAtATime;
  const std::lock_guard lock(oneAtATime);
  for (const TPosExFunction entry : TrustedEntries()) {
    TFolding run{entry, {}};
    folding = &run;
    bool stopped = false;
    const TValidationOutcome outcome = ValidateCandidateFrom({"reference", FoldedEntry}, startRandomState, [&](int) {
      if (!wanted()) {
        stopped = true;
        throw TAnswersNotNeeded{};
      }
    });
    folding = nullptr;
    if (stopped) return std::nullopt;
    if (outcome.passed) return run.fold.Digest();
  }
  return std::nullopt;
}

// A failure's expected answer is the reference's in this process, whatever
// the child said.
void ExpectReferenceAnswer(TValidationFailure& failure) {
  if (!failure.returned) return;
  const SharedString pattern(failure.pattern), text(failure.text);
  failure.expected = PosEx_RTLFixed(pattern.Handle(), text.Handle(), failure.offset);
}

// The start of a child's timed runs, as the program saw it: the child's
// processor time when its TimingStarted arrived.
class TTimingStart {
 public:
  // Takes the TimingStarted report, which comes once, before the result.
  bool Read(const TMessage& message, bool resultSeen) {
    if (message.type != TMessageType::TimingStarted) return false;
    if (started_ || resultSeen) throw TProtocolError("the candidate's process sent an unexpected report");
    TPayloadReader(message.payload).End();
    processorTime_ = message.childProcessorTime;
    started_ = true;
    return true;
  }
  // What the program saw of the timed runs up to the result.
  TObservedRuns Observed(const TMessage& result) const {
    if (!started_) throw TProtocolError("the candidate's process sent its times before its timed runs");
    return {result.sinceStart, result.childProcessorTime - processorTime_, result.childProcessorTime};
  }

 private:
  bool started_ = false;
  std::chrono::nanoseconds processorTime_{0};
};

void RaiseUnlessPlausible(const std::string& implausible) {
  if (!implausible.empty()) throw TProtocolError("the candidate's process " + implausible);
}

// The timed calls go to the candidate directly, as a built-in entry's do;
// each pattern and text of the benchmark table is first given to it through
// the checking stub, at every offset the workloads use, so a candidate that
// breaks the calling convention fails before it is timed.
void CheckEveryBenchmarkInput(TPosExFunction function) {
  constexpr int32_t LARGEST_OFFSET = 11;
  EnsureBenchmarkTable();
  CheckCallsOf(function);
  const TPosExFunction checked = CheckedCandidate();
  for (std::size_t pair = 0; pair < SubStrArray.size(); ++pair)
    for (int32_t offset = 1; offset <= LARGEST_OFFSET; ++offset)
      platform::CallGuarded([&] { return checked(SubStrArray[pair].Handle(), StringArray[pair].Handle(), offset); });
}

// Samples the timed calls of function through the checking stub, from a
// first pass no candidate can foresee.
TSampledCalls SampleTimedCalls(TPosExFunction function) {
  return TSampledCalls(CheckTimedCallsOf(function), SAMPLED_PASS_INTERVAL, RandomFirstSample());
}

// A failure that the checking stub raised names the input of the call and
// the answer it gave.
void NameBrokenCall(TValidationOutcome& outcome) {
  const std::optional<TBrokenCall>& broken = LastBrokenCall();
  if (!broken || !outcome.failure || outcome.failure->reason != broken->changes) return;
  TValidationFailure& failure = *outcome.failure;
  failure.pattern = broken->pattern;
  failure.text = broken->text;
  failure.offset = broken->offset;
  failure.returned = broken->answer;
  const SharedString pattern(broken->pattern), text(broken->text);
  failure.expected = PosEx_RTLFixed(pattern.Handle(), text.Handle(), broken->offset);
  failure.message = FailureMessage(failure.test, pattern.Handle(), text.Handle(), broken->offset);
}

// The payload of a job's one result: any other report after the loading,
// or a second result, breaks the protocol.
TPayloadReader OnlyResult(const TMessage& message, bool resultSeen) {
  if (resultSeen || message.type != TMessageType::Result)
    throw TProtocolError("the candidate's process sent an unexpected report");
  return TPayloadReader(message.payload);
}

bool IsScore(double value) { return std::isfinite(value) && value >= 0 && value == std::nearbyint(value); }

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

void WriteTiming(TPayloadWriter& writer, const TPrecisionTiming& timing) {
  writer.Bool(timing.failed).Bytes(timing.failure);
  WriteTimes(writer, timing.wall);
  WriteTimes(writer, timing.thread);
  writer.Double(timing.wallSeconds).Double(timing.threadSeconds);
  WriteAnswers(writer, timing.answers);
}

// The seconds of each of a sub-benchmark's runs, by the counter.
void WriteRunSeconds(TPayloadWriter& writer, const TSubBenchmarkMeasurement& measurement) {
  writer.I32(static_cast<int32_t>(measurement.ticks.size()));
  for (const int64_t ticks : measurement.ticks)
    writer.Double(static_cast<double>(ticks) / static_cast<double>(platform::COUNTER_FREQUENCY));
}

std::vector<double> ReadRunSeconds(TPayloadReader& reader) {
  const int32_t runs = reader.I32();
  if (runs < 0 || runs > static_cast<int32_t>(NOOFRERUNS))
    throw TProtocolError("the candidate's process sent a report that does not fit");
  std::vector<double> seconds;
  for (int32_t run = 0; run < runs; ++run) seconds.push_back(reader.Double());
  return seconds;
}

// The calling thread's processor time, or NaN, which no claim passes, when
// it cannot be read.
double ThreadSeconds() {
  int64_t nanoseconds = 0;
  if (!platform::QueryThreadTime(nanoseconds)) return std::nan("");
  return static_cast<double>(nanoseconds) * 1e-9;
}

// Whether score is the fastest of these runs scaled and rounded, as the
// benchmark scores them (within the rounding of the two divisions).
bool ScoresTheFastestRun(double score, const std::vector<double>& runs, double scale) {
  if (runs.size() != NOOFRERUNS) return false;
  const double fastest = *std::min_element(runs.begin(), runs.end());
  return std::isfinite(fastest) && fastest >= 0 && std::abs(fastest * scale - score) <= 0.5 + 1e-6;
}

TPrecisionTiming ReadTiming(TPayloadReader& reader) {
  TPrecisionTiming timing;
  timing.failed = reader.Bool();
  timing.failure = reader.Bytes();
  timing.wall = ReadTimes(reader);
  timing.thread = ReadTimes(reader);
  timing.wallSeconds = reader.Double();
  timing.threadSeconds = reader.Double();
  timing.answers = ReadAnswers(reader);
  return timing;
}

// The part of a paired child's work under way, reported as it begins, so
// that a child that ends badly is blamed on the function it was running.
enum class TPairedPart : int32_t { Entry = 1, Baseline = 2 };

TPairedPart ReadPairedPart(const TMessage& message) {
  TPayloadReader reader(message.payload);
  const int32_t part = reader.I32();
  reader.End();
  if (part != static_cast<int32_t>(TPairedPart::Entry) && part != static_cast<int32_t>(TPairedPart::Baseline))
    throw TProtocolError("the candidate's process reported a part of its run it does not have");
  return static_cast<TPairedPart>(part);
}

// The baseline's function in a paired child. A loaded baseline is loaded
// here without a report of its own (the child's one report is the entry's)
// and checked as a loaded entry is; it was vetted before the rounds, so a
// failure here ends the child, which blames the baseline.
TPosExFunction BaselineHere(const TPairedFunction& baseline) {
  if (const TPosExFunction* builtIn = std::get_if<TPosExFunction>(&baseline)) return *builtIn;
  const TLoadedCandidate loaded = LoadCandidate(std::get<TExternalCandidate>(baseline).source);
  if (!loaded.skipReason.empty()) throw std::runtime_error("declined to run here: " + loaded.skipReason);
  CheckEveryBenchmarkInput(loaded.function);
  return loaded.function;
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
  std::optional<TChildValidation> result;
  std::optional<TAnswersDigest> reference;
  std::atomic<bool> resultFailed{false};
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        CheckCallsOf(function);
        TValidationOutcome outcome = ValidateCandidateFrom(
            {candidate.name, CheckedCandidate(), LastCheckedAnswer}, startRandomState, [&](int test) {
              channel.Send(TMessageType::TestStarted,
                           TPayloadWriter().I32(test).U32(ValidationRandom.State()).Payload());
            });
        NameBrokenCall(outcome);
        TPayloadWriter writer;
        writer.Bool(outcome.passed).U32(outcome.endRandomState).Bool(outcome.failure.has_value());
        if (outcome.failure) WriteFailure(writer, *outcome.failure);
        WriteDigest(writer, CheckedAnswers());
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout,
      [&](const TMessage& message) {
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
          TChildValidation child;
          child.outcome.passed = reader.Bool();
          child.outcome.endRandomState = reader.U32();
          if (reader.Bool()) child.outcome.failure = ReadFailure(reader);
          child.answers = ReadDigest(reader);
          reader.End();
          if (child.outcome.passed == child.outcome.failure.has_value() || (child.outcome.passed && currentTest != ValidationTestCount()))
            throw TProtocolError("the candidate's process sent a result that does not add up");
          if (!child.outcome.passed) resultFailed = true;
          result = std::move(child);
        } else {
          throw TProtocolError("the candidate's process sent an unexpected report");
        }
      },
      [&](const std::atomic<bool>& needed) {
        reference = ReferenceAnswers(startRandomState, [&] { return needed && !resultFailed; });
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
  if (result && end.kind == TChildEnd::TKind::Finished && result->outcome.passed) {
    // A pass counts when the answers are the reference's, call for call.
    outcome.passed = reference && result->answers == *reference;
    outcome.endRandomState = StateAfterPassingRun(startRandomState);
    if (!outcome.passed) {
      TValidationFailure failure;
      failure.test = currentTest;
      failure.reason = "reported passing, but its answers differ from the reference's";
      outcome.failure = std::move(failure);
      outcome.endRandomState = startRandomState;
    }
  } else if (result && end.kind == TChildEnd::TKind::Finished) {
    outcome.failure = std::move(result->outcome.failure);
    ExpectReferenceAnswer(*outcome.failure);
    outcome.endRandomState = result->outcome.endRandomState;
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
  TTimingStart timingStart;
  bool answersDiffer = false;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        CheckEveryBenchmarkInput(function);
        workloads::PrepareTableCopies();  // before the timed runs' processor time is read
        // The control word the benchmark sets, before the sample takes it as the program's.
        SystemEnvironment().LoadFloatingPointControlWord(MCW_EM);
        const TSampledCalls sampled = SampleTimedCalls(function);
        channel.SendStandingStill(TMessageType::TimingStarted);
        // The figures only: the report line, in the user's number format,
        // is this process's to write. The thread's processor time of the
        // runs is held against the kernel's account too, as the wall clock
        // alone may run slow unseen on a busy processor.
        const double threadBefore = ThreadSeconds();
        const TBenchmarkMeasurement measured = MeasureBenchmark(function);
        const double threadSeconds = ThreadSeconds() - threadBefore;
        TPayloadWriter writer;
        writer.Bool(measured.Failed())
            .Double(measured.scores ? measured.scores->SubBench1 : 0)
            .Double(measured.scores ? measured.scores->SubBench2 : 0)
            .Bytes(measured.failureReason);
        WriteAnswers(writer, {measured.sub1.answers, measured.sub2.answers});
        WriteRunSeconds(writer, measured.sub1);
        WriteRunSeconds(writer, measured.sub2);
        writer.Double(threadSeconds);
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report) || timingStart.Read(message, result.has_value())) return;
        TPayloadReader reader = OnlyResult(message, result.has_value());
        TBenchmarkScores scores;
        scores.failed = reader.Bool();
        scores.score1 = reader.Double();
        scores.score2 = reader.Double();
        scores.failureReason = reader.Bytes();
        const TWorkloadAnswers answers = ReadAnswers(reader);
        const std::vector<double> runs1 = ReadRunSeconds(reader), runs2 = ReadRunSeconds(reader);
        const double threadSeconds = reader.Double();
        reader.End();
        // Scores are whole numbers of at least zero; the parent adds them up
        // and writes the line itself.
        if (!scores.failed && !(IsScore(scores.score1) && IsScore(scores.score2)))
          throw TProtocolError("the candidate's process sent a score that is no score");
        // Every timed call counts: all three runs of each workload.
        if (!scores.failed &&
            answers != ReferenceWorkloadAnswers(uint64_t{NOOFRERUNS} * MAXNOOFRUNSSUB1, uint64_t{NOOFRERUNS} * MAXNOOFRUNSSUB2)) {
          answersDiffer = true;
          scores.failed = true;
        }
        if (scores.failed) {
          scores.score1 = scores.score2 = 0;
          scores.reportLine = FailedBenchmarkReportLine(candidate.name, report.alignmentDigit);
        } else {
          // The scores are those of the fastest runs, and the runs took the
          // processor time the child used in them.
          if (!ScoresTheFastestRun(scores.score1, runs1, SUBBENCH1SCALE) ||
              !ScoresTheFastestRun(scores.score2, runs2, SUBBENCH2SCALE))
            throw TProtocolError("the candidate's process sent scores that are not those of its runs");
          const double allRuns = std::accumulate(runs1.begin(), runs1.end(), 0.0) +
                                 std::accumulate(runs2.begin(), runs2.end(), 0.0);
          RaiseUnlessPlausible(ImplausibleWallClaim(allRuns, timingStart.Observed(message)));
          RaiseUnlessPlausible(ImplausibleProcessorClaim(threadSeconds, timingStart.Observed(message)));
          scores.total = scores.score1 + scores.score2;
          scores.reportLine =
              BenchmarkReportLine(candidate.name, report.alignmentDigit,
                                  {scores.score1, scores.score2, scores.total}, SystemEnvironment().DecimalSeparator());
        }
        result = std::move(scores);
      });

  TExternalBenchmark benchmark;
  benchmark.alignmentDigit = report.alignmentDigit;
  if (Declined(report, end)) {
    benchmark.skipReason = report.skipReason;
    return benchmark;
  }
  if (result && end.kind == TChildEnd::TKind::Finished && !answersDiffer) {
    benchmark.scores = std::move(*result);
    return benchmark;
  }
  benchmark.scores = {};
  benchmark.scores.failed = true;
  if (answersDiffer) {
    // Wrong answers are no benchmark: no scores and no report line.
    benchmark.failureReason = WrongTimedAnswers(candidate, timeout);
    return benchmark;
  }
  benchmark.failureReason = EndedBadly(candidate.source, report, end, "in the benchmark");
  benchmark.scores.reportLine = FailedBenchmarkReportLine(candidate.name, benchmark.alignmentDigit);
  return benchmark;
}

TBracketedExternalTiming TimeBracketedInChild(const TPairedFunction& entry, const TPairedFunction& baseline,
                                              const TPrecisionPasses& slice, unsigned slices,
                                              std::chrono::milliseconds timeout) {
  const TExternalCandidate* loadedEntry = std::get_if<TExternalCandidate>(&entry);
  const TExternalCandidate* loadedBaseline = std::get_if<TExternalCandidate>(&baseline);
  TLoadReport report;
  std::optional<TBracketedExternalTiming> result;
  TTimingStart timingStart;
  TPairedPart running = TPairedPart::Entry;
  // What each timing's answers must fold to; a timing whose answers differ
  // fails whoever may have changed them.
  const TWorkloadAnswers expected =
      ReferenceWorkloadAnswers(uint64_t{slice.sub1} * slices, uint64_t{slice.sub2} * slices);
  bool entryAnswersDiffer = false, baselineAnswersDiffer = false;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        const auto begin = [&channel](TPairedPart part) {
          channel.Send(TMessageType::TestStarted, TPayloadWriter().I32(static_cast<int32_t>(part)).Payload());
        };
        TPosExFunction function = loadedEntry ? LoadAndAnnounce(channel, loadedEntry->source, TConfinement::Later)
                                              : std::get<TPosExFunction>(entry);
        if (function == nullptr) return;
        begin(TPairedPart::Baseline);
        const TPosExFunction base = BaselineHere(baseline);
        EnterSandbox(channel.Fd());
        begin(TPairedPart::Entry);
        if (loadedEntry) CheckEveryBenchmarkInput(function);
        const TPrecisionPasses whole{slice.sub1 * slices, slice.sub2 * slices};
        // A loaded function's timed calls are sampled through the checking
        // stub, held to the program's state as it is before any of them;
        // what its direct calls left after its last sampled pass is looked
        // at once it is done, so that it is not found in the other's calls
        // and blamed on it.
        HoldTimedCallsToTheProgramsState();
        const auto timeSampled = [&](bool loaded, TPosExFunction timed, auto time) {
          if (!loaded) return time();
          TPrecisionTiming done;
          {
            const TSampledCalls sampled(SampleTimedCallOf(timed), SAMPLED_PASS_INTERVAL, RandomFirstSample());
            done = time();
          }
          if (std::optional<std::string> left = StateLeftByTimedCalls(); left && !done.failed) done = FailedTiming(*left);
          return done;
        };
        const auto timeEntry = [&](auto time) { return timeSampled(loadedEntry != nullptr, function, time); };
        const auto timeBase = [&](auto time) { return timeSampled(loadedBaseline != nullptr, base, time); };
        begin(TPairedPart::Baseline);
        TBracketedExternalTiming timing;
        // Unrecorded unless it fails: the child's copies of both start cold.
        timing.before = timeBase([&] { return TimeWorkloadsOnce(base, whole); });
        begin(TPairedPart::Entry);
        if (!timing.before.failed) {
          timing.entry = timeEntry([&] { return TimeWorkloadsOnce(function, whole); });
          channel.SendStandingStill(TMessageType::TimingStarted);
        }
        if (!timing.before.failed && !timing.entry.failed) {
          begin(TPairedPart::Baseline);
          timing.before = timeBase([&] { return TimeWorkloadsLowQuantile(base, slice, slices); });
          if (!timing.before.failed) {
            begin(TPairedPart::Entry);
            timing.entry = timeEntry([&] { return TimeWorkloadsLowQuantile(function, slice, slices); });
            if (!timing.entry.failed) {
              begin(TPairedPart::Baseline);
              timing.after = timeBase([&] { return TimeWorkloadsLowQuantile(base, slice, slices); });
            }
          }
        }
        TPayloadWriter writer;
        WriteTiming(writer, timing.before);
        WriteTiming(writer, timing.entry);
        WriteTiming(writer, timing.after);
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout, [&](const TMessage& message) {
        if (loadedEntry && ReadLoadReport(message, report)) return;
        if (message.type == TMessageType::TestStarted && !result) {
          running = ReadPairedPart(message);
          return;
        }
        if (timingStart.Read(message, result.has_value())) return;
        TPayloadReader reader = OnlyResult(message, result.has_value());
        TBracketedExternalTiming timing;
        timing.before = ReadTiming(reader);
        timing.entry = ReadTiming(reader);
        timing.after = ReadTiming(reader);
        reader.End();
        if (!timing.before.failed && !timing.entry.failed && !timing.after.failed) {
          // The three timings together, which ran one after another.
          const TObservedRuns observed = timingStart.Observed(message);
          double wall = 0, processor = 0;
          for (const TPrecisionTiming* part : {&timing.before, &timing.entry, &timing.after}) {
            wall += part->wallSeconds;
            processor += part->threadSeconds;
          }
          RaiseUnlessPlausible(ImplausibleWallClaim(wall, observed));
          RaiseUnlessPlausible(ImplausibleProcessorClaim(processor, observed));
          entryAnswersDiffer = timing.entry.answers != expected;
          baselineAnswersDiffer = timing.before.answers != expected || timing.after.answers != expected;
        }
        result = std::move(timing);
      });

  TBracketedExternalTiming timing;
  if (loadedEntry && Declined(report, end)) {
    timing.skipReason = report.skipReason;
  } else if (result && end.kind == TChildEnd::TKind::Finished && (entryAnswersDiffer || baselineAnswersDiffer)) {
    // A built-in function gives the reference's answers: where its answers
    // differ, the loaded code in the child changed them.
    const bool entryToBlame = loadedEntry && (entryAnswersDiffer || !loadedBaseline);
    TPrecisionTiming& blamed = entryToBlame || !loadedBaseline ? timing.entry : timing.before;
    blamed.failed = true;
    blamed.failure = entryToBlame   ? WrongTimedAnswers(*loadedEntry, timeout)
                     : loadedBaseline ? WrongTimedAnswers(*loadedBaseline, timeout)
                                      : std::string(TIMED_ANSWERS_DIFFER);
  } else if (result && end.kind == TChildEnd::TKind::Finished) {
    timing = std::move(*result);
  } else if (running == TPairedPart::Baseline && !(loadedEntry && end.kind == TChildEnd::TKind::BrokeProtocol)) {
    // The function running when the child ended is the one to blame; a
    // report that breaks the protocol comes from loaded code, the entry's
    // where it is loaded.
    timing.before.failed = true;
    timing.before.failure = (end.kind == TChildEnd::TKind::Failed ? end.detail : DescribeEnd(end)) + " in the benchmark";
  } else {
    timing.entry.failed = true;
    timing.entry.failure = loadedEntry ? EndedBadly(loadedEntry->source, report, end, "in the benchmark")
                                       : DescribeEnd(end) + " in the benchmark";
  }
  return timing;
}

std::optional<std::string> WrongAnswerInChild(const TExternalCandidate& candidate, std::chrono::milliseconds timeout) {
  TLoadReport report;
  std::optional<std::vector<int32_t>> answers;
  const TChildEnd end = RunInChild(
      [&](TReportChannel& channel) {
        const TPosExFunction function = LoadAndAnnounce(channel, candidate.source);
        if (function == nullptr) return;
        // As in the benchmark's child: every input through the stub first,
        // then the direct calls whose answers count.
        CheckEveryBenchmarkInput(function);
        const std::vector<int32_t> given = platform::CallGuarded([&] { return BenchmarkAnswersOf(function); });
        TPayloadWriter writer;
        writer.U32(static_cast<uint32_t>(given.size()));
        for (const int32_t answer : given) writer.I32(answer);
        channel.Send(TMessageType::Result, writer.Payload());
      },
      timeout, [&](const TMessage& message) {
        if (ReadLoadReport(message, report)) return;
        TPayloadReader reader = OnlyResult(message, answers.has_value());
        const uint32_t count = reader.U32();
        if (count != BenchmarkAnswerCount()) throw TProtocolError("the candidate's process sent too few or too many answers");
        std::vector<int32_t> given;
        for (uint32_t i = 0; i < count; ++i) given.push_back(reader.I32());
        reader.End();
        answers = std::move(given);
      });
  if (Declined(report, end)) return std::nullopt;
  // The verdict is this process's, from the answers themselves; a child
  // that gave none has failed.
  if (!answers || end.kind != TChildEnd::TKind::Finished)
    return EndedBadly(candidate.source, report, end, "in the check of its answers");
  if (const std::optional<TWrongAnswer> wrong = FirstWrongBenchmarkAnswer(*answers)) return WrongAnswerText(*wrong);
  return std::nullopt;
}

}  // namespace quarvel::external
