/*
 * Measures one candidate with the default pass counts and packs the outcome as plain numbers plus
 * a report line. A failed measurement still returns normally, with failed set, the reason copied
 * and the scores left at 0.
 */
#include "harness/BenchmarkRunner.h"

#include "harness/BenchmarkMeasurement.h"
#include "harness/HarnessEnvironment.h"
#include "harness/ReportLine.h"

namespace quarvel {

TBenchmarkScores BenchmarkCandidate(const TCandidateUnderTest& candidate) {
  const TBenchmarkMeasurement measurement = MeasureBenchmark(candidate.function);
  const char digit = AlignmentDigit(candidate.function);
  TBenchmarkScores scores;
  scores.failed = measurement.Failed();
  scores.failureReason = measurement.failureReason;
  // After a failure the optional scores are empty, so this return must come before they are
  // dereferenced below.
  if (scores.failed) {
    scores.reportLine = FailedBenchmarkReportLine(candidate.name, digit);
    return scores;
  }
  scores.score1 = measurement.scores->SubBench1;
  scores.score2 = measurement.scores->SubBench2;
  scores.total = measurement.scores->Total;
  scores.reportLine = BenchmarkReportLine(candidate.name, digit, *measurement.scores, SystemEnvironment().DecimalSeparator());
  return scores;
}

}  // namespace quarvel
