/*
 * Builds the chart's wording from the collected benchmark data, without touching a chart or
 * keeping state. Names pass through Cut, so labels, tooltips and the list of failed entries
 * shorten them alike; scores pass through ScoreText and ratios through Ratio. ReferenceScore
 * supplies the median that ratios are taken against, and where it finds none the title and the
 * tooltip leave the ratio out.
 */
#include "ui/charts/ChartTexts.h"

#include <map>

#include "candidates/CandidateTable.h"
#include "harness/BenchmarkMeasurement.h"
#include "ui/Latin1Text.h"

namespace quarvel::ui {
namespace {

constexpr char PREFIX[] = "PosEx_";
constexpr QChar ELLIPSIS(0x2026);

// One place of the 40 goes to the ellipsis: the head gets 39 / 2 = 19 and the tail 20. The length
// is counted in bytes of the name.
QString Cut(std::string_view name) {
  const std::size_t longest = LONGEST_LABEL;
  if (name.size() <= longest) return FromBytes(std::string(name));
  const std::size_t head = (longest - 1) / 2, tail = longest - 1 - head;
  return FromBytes(std::string(name.substr(0, head))) + ELLIPSIS +
         FromBytes(std::string(name.substr(name.size() - tail)));
}

QString RunCount(std::size_t runs) {
  return runs == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(runs);
}

// Divides without a check, so callers first test that the reference is above 0. A value of 150
// against 200 gives 0.75 and a multiplication sign.
QString Ratio(double value, double reference) { return QString::number(value / reference, 'f', 2) + QChar(0x00D7); }


// What a score is made of, for the subtitle.
QString ScoreMeaning(TChartView view) {
  // Successive arg() calls fill the lowest-numbered marker left, so their order has to follow %1
  // to %3.
  const QString units = QStringLiteral("SubBench1 counts 1/%1 s, SubBench2 1/%2 s of the fastest of %3 runs of its "
                                       "workload")
                            .arg(SUBBENCH1SCALE, 0, 'f', 0)
                            .arg(SUBBENCH2SCALE, 0, 'f', 0)
                            .arg(NOOFRERUNS);
  return (view == TChartView::Totals ? QStringLiteral("Total = SubBench1 + SubBench2; ") + units : units) + ".";
}

}  // namespace

QStringList AlgorithmLabels(const TChartData& data) {
  QStringList labels;
  std::map<QString, int> seen;
  for (const TChartGroup& group : data.Groups) {
    QString label = AlgorithmLabelOf(group.Algorithm);
    // Repeats are counted by the label before marking. The mark takes its room from the end of the
    // label, which keeps the result within 40: for " #2", 37 characters stay.
    if (const int times = ++seen[label]; times > 1) {
      const QString mark = QStringLiteral(" #%1").arg(times);
      label = label.left(LONGEST_LABEL - mark.size()) + mark;
    }
    labels.append(label);
  }
  return labels;
}

QString AlgorithmLabelOf(const std::string& algorithm) {
  std::string_view name = algorithm;
  // sizeof counts the closing zero byte, hence the 1 taken off. The prefix goes before the cut, so
  // that its six characters are free for the rest of the name.
  if (name.starts_with(PREFIX)) name.remove_prefix(sizeof PREFIX - 1);
  return Cut(name);
}

QString CutName(const std::string& name) { return Cut(name); }

std::optional<double> ReferenceScore(const TChartData& data, TChartScore score) {
  // The reference is the first entry of the candidate table, which must not be empty, and it is
  // matched by its full name, prefix included. Copies that did not run are passed over; if none
  // ran, the result is nullopt.
  const std::string& reference = CandidateEntries().front().name;
  for (const TChartGroup& group : data.Groups)
    if (group.Algorithm == reference)
      for (const std::optional<TChartCopy>& copy : group.Copies)
        if (copy) return copy->Median(score);
  return std::nullopt;
}

QString ScoreName(TChartScore score) {
  switch (score) {
    case TChartScore::Total: return QStringLiteral("total");
    case TChartScore::SubBench1: return QStringLiteral("SubBench1");
    case TChartScore::SubBench2: return QStringLiteral("SubBench2");
  }
  return {};
}

QString ScoreAxisTitle(TChartScore score) {
  // Short lines: a sub-score panel has half the width.
  switch (score) {
    case TChartScore::Total: return QStringLiteral("total score (lower is faster)<br>SubBench1 + SubBench2");
    case TChartScore::SubBench1:
      return QStringLiteral("SubBench1 score<br>lower is faster<br>units of 1/%1 s").arg(SUBBENCH1SCALE, 0, 'f', 0);
    case TChartScore::SubBench2:
      return QStringLiteral("SubBench2 score<br>lower is faster<br>units of 1/%1 s").arg(SUBBENCH2SCALE, 0, 'f', 0);
  }
  return {};
}

TChartTitle ChartTitle(const TChartData& data, TChartView view) {
  TChartTitle title;
  title.heading = view == TChartView::Totals
                      ? QStringLiteral("Total score per entry (lower is faster)")
                      : QStringLiteral("SubBench1 (left) and SubBench2 (right) per entry (lower is faster)");
  QString source;
  if (!data.Source.empty()) source = FromBytes(data.Source) + "; ";
  source += QStringLiteral("%1 benchmark %2").arg(data.BenchmarkRuns).arg(data.BenchmarkRuns == 1 ? "run" : "runs");
  if (data.FailedRuns > 0) {
    QStringList names;
    for (const std::string& name : data.FailedNames) names.append(CutName(name));
    // The names go in last: a later arg() would take a percent sign and digit inside a name for a
    // place to fill.
    source += QStringLiteral("; %1 failed, not drawn: %2").arg(data.FailedRuns).arg(names.join(", "));
  }
  title.lines.append(source);
  QString reading = QStringLiteral("Fastest algorithm (lowest median total) first. Beside each bar: median");
  // Asked of the total score in both views, so the sub-score title explains the ratio on the same
  // condition.
  if (ReferenceScore(data, TChartScore::Total)) reading += QStringLiteral(", ratio to the reference (dashed line)");
  reading += QStringLiteral(", runs.");
  if (data.HasRepeatedRuns())
    reading += QStringLiteral(" Dots: each run (2 to 4 runs); whisker: middle half of the runs (5 or more).");
  title.lines.append(reading);
  title.lines.append(ScoreMeaning(view));
  for (const std::string& note : data.Notes) title.notes.append(FromBytes(note));
  return title;
}

TChartTitle EmptyChartTitle() {
  return {QStringLiteral("No benchmark results yet"),
          {QStringLiteral("Benchmark, Benchmark All or Bench Test in the main window fills the report, and the "
                          "chart follows it.")},
          {}};
}

QString BarCaption(const TChartCopy& copy, TChartScore score, std::optional<double> reference) {
  const double median = copy.Median(score);
  // Median 150, reference 200 and three runs give 150, then 0.75 with its sign, then 3 runs,
  // parted by two blanks. A missing or zero reference drops the ratio and leaves the rest.
  QString caption = ScoreText(median);
  if (reference && *reference > 0) caption += "  " + Ratio(median, *reference);
  return caption + "  " + RunCount(copy.Runs.size());
}

QString BarToolTip(const TChartData& data, std::size_t group, int slot, TChartScore score) {
  // Slot is tested for being negative before it is cast to an unsigned index, where -1 would
  // become a huge number.
  if (group >= data.Groups.size() || slot < 0 || slot >= ALIGNMENT_SLOTS) return {};
  const std::optional<TChartCopy>& copy = data.Groups[group].Copies[static_cast<std::size_t>(slot)];
  if (!copy) return {};
  QString tip = CutName(copy->Name);
  tip += QStringLiteral("\nmedian %1 %2").arg(ScoreName(score), ScoreText(copy->Median(score)));
  const std::vector<double> scores = copy->Scores(score);
  // A single run has no spread to tell. Two to four runs are listed one by one; from
  // FEWEST_FOR_WHISKER on, the quartiles take their place.
  if (scores.size() > 1) {
    tip += QStringLiteral(", range %1 to %2").arg(ScoreText(copy->Fastest(score)), ScoreText(copy->Slowest(score)));
    if (scores.size() < FEWEST_FOR_WHISKER) {
      QStringList each;
      for (const double value : scores) each.append(ScoreText(value));
      tip += QStringLiteral("\nruns: ") + each.join(", ");
    } else {
      tip += QStringLiteral("\nmiddle half %1 to %2")
                 .arg(ScoreText(copy->LowerQuartile(score)), ScoreText(copy->UpperQuartile(score)));
    }
  }
  tip += "\n" + RunCount(scores.size());
  if (const std::optional<double> reference = ReferenceScore(data, score); reference && *reference > 0)
    tip += QStringLiteral(", %1 the reference's median").arg(Ratio(copy->Median(score), *reference));
  return tip;
}

// No decimals: 1234.6 is written 1235. Ratios are worked out from the unrounded medians, so they
// can differ a little from what the written scores would give.
QString ScoreText(double value) { return QString::number(value, 'f', 0); }

}  // namespace quarvel::ui
