// The program: every module's start-up step, the window and its event loop,
// then the harness's shutdown step once the window is gone. With "--chart"
// first it writes a chart file instead and opens no window.
#include <QApplication>
#include <string_view>

#include "harness/HarnessShutdown.h"
#include "harness/MainForm.h"
#include "sysinfo/TarnwickCPUID.h"
#include "ui/DisplayPlatform.h"
#include "ui/MainWindow.h"
#include "ui/charts/ChartCommand.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == quarvel::ui::CHART_SWITCH) return quarvel::ui::RunChartCommand(argc, argv);
  quarvel::ui::ChooseDisplayPlatform();
  QApplication application(argc, argv);

  // Processor identification; the candidate families need no start-up step
  // here, their placement copies are laid out without filler routines.
  quarvel::InitTarnwickCPUID();

  int exitCode = 0;
  {
    quarvel::ui::MainWindow window(quarvel::ui::PlatformHasDisplay());
    quarvel::TMainForm form(window);
    window.AttachForm(form);
    form.OnCreate();
    window.show();
    exitCode = QApplication::exec();
    form.OnDestroy();
    if (form.ExitCode() != 0) exitCode = form.ExitCode();
  }
  quarvel::ReleaseHarnessGlobals();
  return exitCode;
}
