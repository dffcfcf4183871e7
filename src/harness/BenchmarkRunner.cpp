#include "harness/BenchmarkRunner.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "harness/BenchmarkData.h"
#include "harness/HarnessEnvironment.h"
#include "harness/HarnessGlobals.h"
#include "harness/HeadlessWindow.h"
#include "harness/MainForm.h"
#include "sysinfo/TextFormat.h"

namespace quarvel {
namespace {

std::vector<std::string_view> Columns(std::string_view line) {
  std::vector<std::string_view> columns;
  for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
    columns.push_back(line.substr(0, tab));
  columns.push_back(line);
  return columns;
}

}  // namespace

TBenchmarkScores BenchmarkCandidate(const TCandidateUnderTest& candidate) {
  EnsureBenchmarkTable();
  THeadlessWindow window;
  window.SetCandidateName(candidate.name);
  TMainForm form(window);
  IHarnessEnvironment& environment = form.Environment();
  // What start-up prepares for the benchmark engine.
  if (!environment.QueryPerformanceFrequency(form.Frequency))
    throw std::runtime_error("QueryPerformanceFrequency failed");
  form.NoOfTicksArray.assign(TMainForm::NOOFRERUNS, 0);
  environment.LoadFloatingPointControlWord(TMainForm::MCW_EM);

  const TCurrentCandidate current(candidate.function);
  form.BenchmarkPosEX();

  TBenchmarkScores scores;
  scores.reportLine = window.ReportLines().back();
  const std::vector<std::string_view> columns = Columns(scores.reportLine);
  const std::string_view failed = TMainForm::FAILED_SCORE;
  // A real total is the sum of the two scores, so three equal "9999" only
  // come from the failure line.
  const std::size_t count = columns.size();
  scores.failed = columns[count - 3] == failed && columns[count - 2] == failed && columns[count - 1] == failed;
  if (!scores.failed) {
    const char separator = environment.DecimalSeparator();
    scores.score1 = static_cast<double>(StrToFloat(columns[count - 3], separator));
    scores.score2 = static_cast<double>(StrToFloat(columns[count - 2], separator));
    scores.total = static_cast<double>(StrToFloat(columns[count - 1], separator));
  }
  return scores;
}

}  // namespace quarvel
