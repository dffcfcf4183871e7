// The program: every module's start-up step, the window and its event loop,
// then the harness's shutdown step once the window is gone.
#include <QApplication>

#include "harness/HarnessShutdown.h"
#include "harness/MainForm.h"
#include "sysinfo/TarnwickCPUID.h"
#include "ui/DisplayPlatform.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv) {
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
