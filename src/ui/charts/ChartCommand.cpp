/*
 * Draws one chart from a results file into a PNG or SVG image without showing a window, and
 * returns the exit code of the process. The arguments are parsed first, then the output name is
 * checked and the input read, and only then is the Qt application created, so bad input ends the
 * run before any drawing. The contents of the input decide whether a sweep or benchmark report
 * lines are drawn, the latter as a plain chart or as a comparison of two blocks. The helpers throw
 * on bad input, and RunChartCommand turns what it catches into a message and an exit code through
 * Fail.
 */
#include "ui/charts/ChartCommand.h"

#include <QApplication>
#include <QChart>
#include <QFile>
#include <QGraphicsScene>
#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "harness/ChartInput.h"
#include "results/SweepChart.h"
#include "platform/FileContents.h"
#include "platform/UserLocale.h"
#include "harness/ChartComparison.h"
#include "ui/charts/ChartExport.h"
#include "ui/charts/ComparisonChart.h"
#include "ui/charts/ResultChart.h"
#include "ui/charts/SweepChart.h"

namespace quarvel::ui {
namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_UNREADABLE = 3;  // as quarvel-cli: a file or system error
constexpr int DEFAULT_WIDTH = 1200, DEFAULT_HEIGHT = 800;
// Below this every label cannot be whole at the smallest text.
constexpr int SMALLEST_WIDTH = 600, SMALLEST_HEIGHT = 400, LARGEST_SIDE = 10000;
// A chart of many groups grows higher than asked, up to this.
constexpr qreal HIGHEST_FITTED = 30000;
constexpr char USAGE[] =
    "Usage: quarvel --chart RESULTS_FILE OUTPUT.png|svg [--block N|all] [--view totals|sub-scores] "
    "[--size WIDTHxHEIGHT]\n"
    "       quarvel --chart RESULTS_FILE OUTPUT.png|svg --view compare [--block N] [--against M] "
    "[--size WIDTHxHEIGHT]\n"
    "       quarvel --chart SWEEP.json OUTPUT.png|svg [first_absent|from_text|at_end [warm|cold|untrained]] "
    "[--size WIDTHxHEIGHT]";
// A sweep's kind and state follow the two file names, before any option.
constexpr int FIRST_SWEEP_CHOICE = 4;
// With both words given they are argv[4] and argv[5], and the options start at argv[6].
constexpr int SWEEP_CHOICES = 2;

// Hands the exit code back so that a caller can report and return in one statement.
int Fail(int exitCode, const std::string& message) {
  std::cerr << "quarvel: " << message << '\n';
  return exitCode;
}

// Why JSON that is no result document draws no chart (a result document of
// another kind than a sweep is refused by its reader).
std::string NoChartIn(const std::string& input) {
  return "\"" + input + "\" is a JSON document, which draws no chart: give a benchmark report (a cumulative "
         "benchmark file or a saved report) or the JSON of a size sweep (quarvel-cli bench --sweep --format json)";
}

// A type of its own lets RunChartCommand catch mistakes in the arguments apart from other runtime
// errors.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::size_t WholeNumber(std::string_view text, const std::string& what) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end is compared too: "12px"
  // stops at the p and is refused. A sign, a leading space and a number too large for std::size_t
  // are refused as well. Zero passes, and the callers rule it out where it has no meaning.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw UsageError(what + " takes a whole number, not \"" + std::string(text) + "\"");
  return value;
}

struct TChartOptions {
  std::string input, output;
  // ReadComparison takes Number 0 as the last block of the file; --block 0 is refused so that a
  // user cannot give it.
  TBlockChoice block;
  TChartView view = TChartView::Totals;
  bool compare = false;       // --view compare: the block against another one
  std::size_t against = 0;    // the earlier block; 0: the one before
  QSizeF size{DEFAULT_WIDTH, DEFAULT_HEIGHT};
  std::vector<std::string> sweepChoices;  // a sweep's kind and state
};

TChartOptions ParseOptions(int argc, char** argv) {
  if (argc < 4) throw UsageError(USAGE);
  // The values follow the order of the members in TChartOptions, so a member moved or added there
  // has to be matched here.
  TChartOptions options{argv[2], argv[3], {}, TChartView::Totals, false, 0, {DEFAULT_WIDTH, DEFAULT_HEIGHT}, {}};
  int first = FIRST_SWEEP_CHOICE;
  // Takes up to two words and stops early at one starting with "--". The words themselves are
  // checked only once the input proves to be a sweep. A third word is left to the option loop,
  // which does not know it.
  while (first < argc && first < FIRST_SWEEP_CHOICE + SWEEP_CHOICES && std::string_view(argv[first]).substr(0, 2) != "--")
    options.sweepChoices.emplace_back(argv[first++]);
  // Options come in pairs, hence the step of two. When one is repeated, the last value wins.
  for (int i = first; i < argc; i += 2) {
    const std::string option = argv[i];
    if (i + 1 >= argc) throw UsageError(option + " needs a value\n" + USAGE);
    const std::string value = argv[i + 1];
    if (option == "--block") {
      options.block = value == "all" ? TBlockChoice{true, 0} : TBlockChoice{false, WholeNumber(value, "--block")};
      if (!options.block.All && options.block.Number == 0) throw UsageError("--block counts from 1");
    } else if (option == "--view") {
      if (value != "totals" && value != "sub-scores" && value != "compare")
        throw UsageError("--view is totals, sub-scores or compare");
      // Both fields are set each time, so a later --view fully replaces an earlier one; compare
      // leaves the view at Totals.
      options.view = value == "sub-scores" ? TChartView::SubScores : TChartView::Totals;
      options.compare = value == "compare";
    } else if (option == "--against") {
      options.against = WholeNumber(value, "--against");
      if (options.against == 0) throw UsageError("--against counts from 1");
    } else if (option == "--size") {
      // Splits at the first x: "1600x900" gives 1600 and 900, while "1600x900x2" leaves "900x2",
      // which WholeNumber refuses.
      const std::size_t x = value.find('x');
      if (x == std::string::npos) throw UsageError("--size is WIDTHxHEIGHT in pixels, such as 1600x900");
      const std::size_t width = WholeNumber(std::string_view(value).substr(0, x), "--size");
      const std::size_t height = WholeNumber(std::string_view(value).substr(x + 1), "--size");
      if (width < SMALLEST_WIDTH || height < SMALLEST_HEIGHT)
        throw UsageError("--size " + value + " is too small for a chart whose every label is whole: at least " +
                         std::to_string(SMALLEST_WIDTH) + "x" + std::to_string(SMALLEST_HEIGHT));
      if (width > LARGEST_SIDE || height > LARGEST_SIDE)
        throw UsageError("--size takes sides of at most " + std::to_string(LARGEST_SIDE) + " pixels");
      options.size = QSizeF(static_cast<qreal>(width), static_cast<qreal>(height));
    } else {
      throw UsageError("unknown option \"" + option + "\"\n" + USAGE);
    }
  }
  // Checked after the loop because the options may come in any order: --against 1 --view compare
  // is valid.
  if (options.against != 0 && !options.compare) throw UsageError("--against belongs to --view compare");
  if (options.compare && options.block.All) throw UsageError("--view compare takes one block, not all");
  return options;
}

// The block --block names against the one --against names (or the one
// before it), each with its own runs only.
TChartComparison ReadComparison(std::string_view contents, const TChartOptions& options) {
  const char separator = platform::UserDecimalSeparator();
  const TChartData later = ReadChartInput(contents, separator, {false, options.block.Number, true});
  std::size_t number = options.block.Number;
  if (number == 0) number = CountBlocks(contents);
  // In a file of five blocks with neither option given, number is 5 and against 4. With --block 1
  // alone, against becomes 0 and is refused below. An --against above --block is not refused here.
  const std::size_t against = options.against != 0 ? options.against : number - 1;
  if (against == 0) throw ChartInputError("--view compare needs two blocks; the file's block 1 has none before it");
  if (against == number) throw ChartInputError("--view compare needs two blocks; --against names the same one");
  return CompareChartData(ReadChartInput(contents, separator, {false, against, true}), later);
}

}  // namespace

int RunChartCommand(int argc, char** argv) {
  TChartOptions options;
  try {
    options = ParseOptions(argc, argv);
  } catch (const UsageError& error) {
    return Fail(EXIT_BAD_INPUT, error.what());
  }
  // Checked before the input is read, so a wrong ending costs no reading or drawing.
  if (!ImageFormatOf(QFile::decodeName(options.output.c_str())))
    return Fail(EXIT_BAD_INPUT,
                "The chart file must end in .png or .svg: \"" + options.output + "\"\n" + USAGE);

  // A size sweep's results draw its lines; anything else is read as
  // benchmark report lines.
  TChartData data;
  // At most one of these two gets a value; when both stay empty, data holds the chart.
  std::optional<TChartComparison> comparison;
  std::optional<sweep::TSweepChartData> sweepData;
  std::string contents;
  try {
    // Has its own try block because a runtime error here means an unreadable file, code 3, while
    // one from the parsing below means bad input, code 2.
    contents = platform::ReadFileContents(options.input);
  } catch (const std::runtime_error& error) {
    return Fail(EXIT_UNREADABLE, error.what());
  }
  try {
    // Asked before IsJson, since a result document is JSON as well and would otherwise be turned
    // away as drawing no chart.
    if (results::IsResultDocument(contents)) {
      const std::vector<std::string>& choices = options.sweepChoices;
      const sweep::TPatternKind kind = !choices.empty() ? sweep::KindNamed(choices[0]) : sweep::TPatternKind::FirstAbsent;
      const sweep::TTextState state = choices.size() > 1 ? sweep::StateNamed(choices[1]) : sweep::TTextState::Warm;
      sweepData = results::ReadSweepChart(options.input, contents, kind, state);
    } else {
      if (!options.sweepChoices.empty())
        return Fail(EXIT_BAD_INPUT, "\"" + options.input + "\" is no size sweep: " + USAGE);
      if (results::IsJson(contents)) return Fail(EXIT_BAD_INPUT, NoChartIn(options.input));
      if (options.compare)
        comparison = ReadComparison(contents, options);
      else
        data = ReadChartInput(contents, platform::UserDecimalSeparator(), options.block);
    }
  } catch (const ChartInputError& error) {
    return Fail(EXIT_BAD_INPUT, "\"" + options.input + "\": " + error.what());
  } catch (const sweep::SweepChartInputError& error) {
    return Fail(EXIT_BAD_INPUT, "\"" + options.input + "\": " + error.what());
  } catch (const std::invalid_argument& error) {
    // std::invalid_argument is a logic_error, so the runtime_error handler below would not catch
    // it.
    return Fail(EXIT_BAD_INPUT, std::string(error.what()) + "\n" + USAGE);
  } catch (const std::runtime_error& error) {
    return Fail(EXIT_BAD_INPUT, error.what());
  }

  // No window is shown: the offscreen platform draws without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt chooses its platform while this object is built, so the variable has to be set before it.
  // The scene is declared later and is therefore destroyed first.
  QApplication application(argc, argv);
  QGraphicsScene scene;
  auto* chart = new QChart;
  // The scene takes ownership of the chart and deletes it.
  scene.addItem(chart);
  chart->legend()->setAlignment(Qt::AlignTop);
  chart->resize(options.size);
  // Chosen from the size asked for and kept when the chart is made higher below.
  const TChartLook look = LookForSize(options.size);
  if (sweepData) {
    ShowSweepChart(*chart, *sweepData, look);
  } else if (comparison) {
    ShowComparison(*chart, *comparison, look);
    // Measured on the filled chart, so it has to follow ShowComparison. The height only ever
    // grows: with 800 asked for, a fitting height of 1400 gives 1400 and one of 500 leaves 800.
    const qreal fitting = std::min(HIGHEST_FITTED, FittingHeightFor(*chart, comparison->Groups.size(), look));
    if (fitting > options.size.height()) chart->resize(options.size.width(), fitting);
  } else {
    ShowChartData(*chart, data, options.view, look);
    // Each bar as thick as its caption: many groups make the image higher.
    const qreal fitting = std::min(HIGHEST_FITTED, FittingChartHeight(*chart, data, look));
    // The image then differs from the size asked for, so the new size is reported on standard
    // error; the run still counts as a success.
    if (fitting > options.size.height()) {
      chart->resize(options.size.width(), fitting);
      std::cerr << "quarvel: " << data.Groups.size() << " algorithms need " << fitting
                << " pixels of height: the chart is " << options.size.width() << "x" << fitting << '\n';
    }
  }
  try {
    SaveChart(*chart, QFile::decodeName(options.output.c_str()));
  } catch (const std::runtime_error& error) {
    return Fail(EXIT_NOT_WRITTEN, error.what());
  }
  return EXIT_WRITTEN;
}

}  // namespace quarvel::ui
