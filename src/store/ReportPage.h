// The report page of a results store: one self-contained HTML file that
// works offline (its script, style and data are inside it; it fetches
// nothing). The data travel as one JSON object in the page; a list of
// sections names what the page shows, in order, and each section has its
// own renderer in the page's script, so a new kind of figure is one more
// member of the data, one more section name and one more renderer.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "store/Ranking.h"
#include "store/ResultsStore.h"

namespace quarvel::store {

// The page's data (store/ReportData.cpp): "machines", "entries" (every
// entry's name, algorithm and copy, named by number elsewhere),
// "leaderboards" (per class the ranking, the failed entries last),
// "machine_figures" (per machine each entry's median, runs and noisy runs),
// "timelines" (per class and entry the medians over time and the marked
// change), "sweeps" (the latest size sweep of each machine, and the names
// of the pattern kinds and states), "validation" (per machine the entries
// that failed), "figure_kinds" (what the store holds) and "sections".
nlohmann::ordered_json CollectReportData(TResultsStore& store, TClassBy by, TFigureKind figure,
                                         const std::string& storeName);

// The whole page for that data.
std::string BuildReportPage(const nlohmann::ordered_json& data);

}  // namespace quarvel::store
