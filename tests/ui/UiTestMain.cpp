// The window tests run on Qt's offscreen platform, whatever display the
// machine has, in one application object shared by every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "sysinfo/TarnwickCPUID.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Tests close their windows; the application must outlive each of them.
  QApplication::setQuitOnLastWindowClosed(false);
  quarvel::InitTarnwickCPUID();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
