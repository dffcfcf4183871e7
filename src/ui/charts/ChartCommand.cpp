#include "ui/charts/ChartCommand.h"

#include <QApplication>
#include <QChart>
#include <QFile>
#include <QGraphicsScene>
#include <iostream>
#include <stdexcept>
#include <string>

#include "harness/ChartInput.h"
#include "platform/FileContents.h"
#include "platform/UserLocale.h"
#include "ui/charts/ChartExport.h"
#include "ui/charts/ResultChart.h"

namespace quarvel::ui {
namespace {

constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_NOT_WRITTEN = 1;
constexpr int EXIT_BAD_INPUT = 2;
constexpr QSizeF CHART_SIZE{1200, 700};
constexpr char USAGE[] = "Usage: quarvel --chart RESULTS_FILE OUTPUT.png|svg";

int Fail(int exitCode, const std::string& message) {
  std::cerr << "quarvel: " << message << '\n';
  return exitCode;
}

}  // namespace

int RunChartCommand(int argc, char** argv) {
  if (argc != 4) return Fail(EXIT_BAD_INPUT, USAGE);
  const std::string input = argv[2];
  const std::string output = argv[3];
  if (!ImageFormatOf(QFile::decodeName(output.c_str())))
    return Fail(EXIT_BAD_INPUT, "The chart file must end in .png or .svg: \"" + output + "\"\n" + USAGE);

  TChartData data;
  try {
    data = ReadChartInput(platform::ReadFileContents(input), platform::UserDecimalSeparator());
  } catch (const ChartInputError& error) {
    return Fail(EXIT_BAD_INPUT, "\"" + input + "\": " + error.what());
  } catch (const std::runtime_error& error) {
    return Fail(EXIT_BAD_INPUT, error.what());
  }

  // No window is shown: the offscreen platform draws without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QGraphicsScene scene;
  auto* chart = new QChart;
  scene.addItem(chart);
  chart->legend()->setAlignment(Qt::AlignTop);
  chart->resize(CHART_SIZE);
  ShowChartData(*chart, data, TChartView::Totals);
  try {
    SaveChart(*chart, QFile::decodeName(output.c_str()));
  } catch (const std::runtime_error& error) {
    return Fail(EXIT_NOT_WRITTEN, error.what());
  }
  return EXIT_WRITTEN;
}

}  // namespace quarvel::ui
