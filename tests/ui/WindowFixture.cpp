/*
 * Drives a real window in steps: SetUp makes the window, Start builds the form on it, and TearDown
 * undoes both. The control helpers go through Find, so they need a live window.
 */
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>

namespace quarvel::testing {
namespace {

constexpr TMainForm::TBenchmarkPasses FEW_PASSES{200, 20};

}  // namespace

void WindowTest::SetUp() {
  environment.programFolder = folder.Path();
  window = std::make_unique<ui::MainWindow>();
}

void WindowTest::Start(const std::vector<std::string>& arguments) {
  environment.arguments = arguments;
  form = std::make_unique<TMainForm>(*window, environment);
  form->SetBenchmarkPassesForTesting(FEW_PASSES);
  window->AttachForm(*form);
  form->OnCreate();
  window->show();
  // Handles the events queued by show() before the test body goes on.
  QApplication::processEvents();
}

void WindowTest::TearDown() {
  // The form is null when a test never called Start.
  if (form) form->OnDestroy();
  // The window goes first because it was attached to the form, which must still exist then.
  window.reset();
  form.reset();
}

QAbstractButton& WindowTest::Button(const char* name) { return Find<QAbstractButton>(name); }

QLineEdit& WindowTest::Edit(const char* name) { return Find<QLineEdit>(name); }

QRadioButton& WindowTest::RadioItem(int index) {
  auto items = Find<QWidget>("FunctionSelectionRadioGroup").findChildren<QRadioButton*>();
  return *items.at(index);
}

std::string WindowTest::StatusText() { return Find<QStatusBar>("StatusBar1").currentMessage().toStdString(); }

std::string WindowTest::EditText(const char* name) { return Edit(name).text().toStdString(); }

}  // namespace quarvel::testing
