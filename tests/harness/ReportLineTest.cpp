// The report-line grammar: what is written is read back as written.
#include <gtest/gtest.h>

#include "harness/ReportLine.h"

namespace quarvel {
namespace {

// One separator serves both directions, so a row fails if the writer and the reader disagree about
// it.
struct BenchmarkLineCase {
  TBenchmarkRun run;
  char separator;
  const char* line;
  const char* why;
};

// Total is the sum of the two scores before it: 220 + 190 = 410. In the last row 123456789 +
// 987654321 = 1111111110, which ends in a zero, so 1,11111111E9 still holds the exact value and
// the totals can be compared for equality.
const BenchmarkLineCase BENCHMARK_LINE_CASES[] = {
    {{220, 190, 410}, '.', "PosEx_Vell_IA32_6_a\t4\t220\t190\t410", "whole scores"},
    {{0, 0, 0}, '.', "PosEx_Vell_IA32_6_a\t4\t0\t0\t0", "zero scores"},
    {{123456789, 987654321, 1111111110}, ',', "PosEx_Vell_IA32_6_a\t4\t123456789\t987654321\t1,11111111E9",
     "nine digits without a thousands separator; a tenth turns to the exponent form, which reads back"},
};

TEST(ReportLine, BenchmarkLinesAreReadBackAsWritten) {
  for (const BenchmarkLineCase& c : BENCHMARK_LINE_CASES) {
    const std::string line = BenchmarkReportLine("PosEx_Vell_IA32_6_a", '4', c.run, c.separator);
    EXPECT_EQ(line, c.line) << c.why;
    // An empty result has to end the test here, because the checks below dereference it.
    const std::optional<TBenchmarkLine> read = ParseBenchmarkLine(line, c.separator);
    ASSERT_TRUE(read) << c.why;
    EXPECT_EQ(read->Name, "PosEx_Vell_IA32_6_a");
    EXPECT_EQ(read->AlignmentDigit, '4');
    EXPECT_EQ(read->Run.SubBench1, c.run.SubBench1) << c.why;
    EXPECT_EQ(read->Run.SubBench2, c.run.SubBench2) << c.why;
    EXPECT_EQ(read->Run.Total, c.run.Total) << c.why;
    EXPECT_FALSE(read->Failed) << c.why;
  }
}

// Failure is told by more than the total: the second line has 9999 as its first score and as its
// total but 0 between them, and it counts as a real result.
TEST(ReportLine, TheFailureLineHoldsTheFailedScoreThreeTimes) {
  const std::string line = FailedBenchmarkReportLine("PosEx_Nolt_Pas_1_c", 'C');
  EXPECT_EQ(line, "PosEx_Nolt_Pas_1_c\tC\t9999\t9999\t9999");
  EXPECT_TRUE(ParseBenchmarkLine(line, '.')->Failed);
  EXPECT_EQ(KeyTextOf(line), FAILED_SCORE) << "it sorts by its total like any other line";
  const std::optional<TBenchmarkLine> scored = ParseBenchmarkLine("x\t0\t9999\t0\t9999", '.');
  ASSERT_TRUE(scored);
  EXPECT_FALSE(scored->Failed) << "a real line whose total happens to be 9999";
}

struct ValidationLineCase {
  bool passed;
  const char* line;
};

// A verdict and a score line exclude each other: the same text must satisfy IsValidationLine and
// yield nothing from ParseBenchmarkLine.
TEST(ReportLine, ValidationLinesAreRecognisedAsWritten) {
  for (const ValidationLineCase& c : {ValidationLineCase{true, "PosEx_RTLFixed\t0\tPassed"},
                                      ValidationLineCase{false, "PosEx_RTLFixed\t0\tFailed"}}) {
    const std::string line = ValidationReportLine("PosEx_RTLFixed", '0', c.passed);
    EXPECT_EQ(line, c.line);
    EXPECT_TRUE(IsValidationLine(line));
    EXPECT_FALSE(ParseBenchmarkLine(line, '.'));
  }
  const std::string skipped = SkippedValidationReportLine("PosEx", '8', "needs AVX2");
  EXPECT_EQ(skipped, "PosEx\t8\tskipped: needs AVX2");
  EXPECT_FALSE(IsValidationLine(skipped)) << "a skipped candidate has no verdict";
}

// There is one column more than there are tabs: three tabs give four columns, the third of them
// empty here, and an empty line gives one empty column instead of none.
TEST(ReportLine, ColumnsSplitAtEveryTab) {
  EXPECT_EQ(ReportColumns("a\tb\t\tc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
  EXPECT_EQ(ReportColumns(""), (std::vector<std::string_view>{""}));
  EXPECT_EQ(ReportColumns("\t"), (std::vector<std::string_view>{"", ""}));
}

}  // namespace
}  // namespace quarvel
