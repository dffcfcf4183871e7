#include <cctype>
#include <exception>

#include "harness/BatchSwitches.h"
#include "harness/MainForm.h"
#include "harness/NestingScope.h"
#include "platform/FileContents.h"
#include "platform/FileReplacement.h"

namespace quarvel {
namespace {

bool IsSwitch(const std::string& argument, char upperLetter) {
  return argument.size() == 2 && (argument[0] == '-' || argument[0] == '/') &&
         std::toupper(static_cast<unsigned char>(argument[1])) == upperLetter;
}

bool HasSwitch(const std::vector<std::string>& arguments, char upperLetter) {
  for (const std::string& argument : arguments)
    if (IsSwitch(argument, upperLetter)) return true;
  return false;
}

}  // namespace

TBatchSwitches ParseBatchSwitches(const std::vector<std::string>& arguments) {
  return {HasSwitch(arguments, 'C'), HasSwitch(arguments, 'B'), HasSwitch(arguments, 'V')};
}

void TMainForm::WMPOSTPROCESSING() {
  const TBatchSwitches switches = ParseBatchSwitches(environment_.CommandLineArguments());
  const bool runsAll = switches.BenchmarkAll || switches.ValidateAll;
  if (!runsAll || window_.HasDisplay()) {
    RunBatchSwitches(switches);
    return;
  }
  // Without a display nobody could answer a message box or close the
  // window: the message goes to standard error and the run ends failed.
  try {
    RunBatchSwitches(switches);
  } catch (const std::exception& error) {
    window_.ShowMessage(error.what(), APPLICATION_TITLE);
    exitCode_ = 1;
    window_.Close();
  }
}

void TMainForm::RunBatchSwitches(const TBatchSwitches& switches) {
  if (switches.DeleteFiles) {
    for (const std::string* name : {&FValidationFileName, &FBenchmarkFileName})
      if (platform::FileExists(*name)) platform::DeleteFile(*name);
  }
  if (!switches.BenchmarkAll && !switches.ValidateAll) return;

  window_.Show();
  window_.SetEnabled(false);
  window_.ProcessMessages();
  window_.SetEnabled(true);
  // A file the run could not extend fails the run now rather than after
  // minutes of work whose only product is that file.
  platform::CheckReplaceable(switches.BenchmarkAll ? FBenchmarkFileName : FValidationFileName);
  {
    TNestingScope running(batchRunDepth_);
    window_.ClickButton(switches.BenchmarkAll ? TButton::RunAllBenchmarksButton : TButton::ValidateAllButton);
  }
  window_.Close();
}

}  // namespace quarvel
