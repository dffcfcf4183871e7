// "quarvel --chart RESULTS_FILE OUTPUT.png|svg": the chart of a cumulative
// benchmark file (its last block, the one --block names, or all) or of a
// saved report, in the view --view names, written without a window; for the
// JSON results of a size sweep, the GB/s of one pattern kind
// and state (first_absent and warm unless two more arguments name others)
// against the text size.
#pragma once

namespace quarvel::ui {

inline constexpr char CHART_SWITCH[] = "--chart";

// Exit codes: 0 written; 1 the output could not be written; 2 a wrong
// command line, or an input file that is missing, unreadable or holds no
// benchmark results. Every failure is told on standard error. Creates the
// application object itself, on Qt's offscreen platform.
int RunChartCommand(int argc, char** argv);

}  // namespace quarvel::ui
