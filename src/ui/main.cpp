// The program: every module's start-up step, the window and its event loop.
#include <QApplication>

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

  quarvel::ui::MainWindow window;
  quarvel::TMainForm form(window);
  window.AttachForm(form);
  form.OnCreate();
  window.show();
  const int exitCode = QApplication::exec();
  form.OnDestroy();
  return exitCode;
}
