#include "sweep/SweepRows.h"

namespace quarvel::sweep {
namespace {

// Bytes per nanosecond are gigabytes per second.
std::vector<double> GigabytesPerSecond(const TSweepCellTimes& cell) {
  std::vector<double> rates;
  for (double ns : cell.nsPerCall) rates.push_back(cell.facts.bytesPerCall / ns);
  return rates;
}

const TSweepCellTimes* SameCell(const TSweepContestantTimes& times, const TSweepCellTimes& cell) {
  for (const TSweepCellTimes& other : times.cells)
    if (other.facts.sizeBytes == cell.facts.sizeBytes && other.facts.kind == cell.facts.kind &&
        other.facts.state == cell.facts.state)
      return &other;
  return nullptr;
}

}  // namespace

std::vector<TSweepRow> SweepRows(const TSweepContestantTimes& contestant, const TSweepContestantTimes& readLoop) {
  std::vector<TSweepRow> rows;
  for (const TSweepCellTimes& cell : contestant.cells) {
    if (cell.nsPerCall.empty()) continue;
    TSweepRow row{cell.facts, {}, {}, std::nullopt, cell.readBy};
    const std::vector<double> rates = GigabytesPerSecond(cell);
    row.gigabytesPerSecond = stats::Summarize(rates);
    row.nsPerCall = stats::Summarize(cell.nsPerCall);
    const TSweepCellTimes* ceiling = &contestant == &readLoop ? nullptr : SameCell(readLoop, cell);
    if (ceiling && ceiling->nsPerCall.size() == cell.nsPerCall.size()) {
      // Repetition r of the contestant and of the read loop ran in the
      // same round of the cell: a slow phase of the machine falls on both.
      const std::vector<double> ceilingRates = GigabytesPerSecond(*ceiling);
      row.shareOfReadBandwidth = stats::EstimateRatio(stats::RoundRatios(rates, ceilingRates));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace quarvel::sweep
