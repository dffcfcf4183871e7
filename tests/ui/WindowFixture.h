// The real window with a form on a replayed environment, started as the
// program starts it (form created, window shown), in a fresh current
// folder. Benchmarks run with few passes to keep the tests short.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <memory>
#include <string>

#include "harness/MainForm.h"
#include "support/ReplayEnvironment.h"
#include "support/TemporaryFolder.h"
#include "ui/MainWindow.h"

namespace quarvel::testing {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the form and shows the window; arguments are the replayed
  // command line.
  void Start(const std::vector<std::string>& arguments = {});

  template <typename Widget>
  Widget& Find(const char* name) {
    auto* widget = window->findChild<Widget*>(QString::fromLatin1(name));
    if (!widget) throw std::runtime_error(std::string("No control named ") + name);
    return *widget;
  }
  QAbstractButton& Button(const char* name);
  QLineEdit& Edit(const char* name);
  QRadioButton& RadioItem(int index);
  std::string StatusText();
  std::string EditText(const char* name);

  TemporaryFolder folder;
  ReplayEnvironment environment;
  std::unique_ptr<ui::MainWindow> window;
  std::unique_ptr<TMainForm> form;
};

}  // namespace quarvel::testing
