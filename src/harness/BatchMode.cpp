#include <cctype>

#include "harness/BatchSwitches.h"
#include "harness/MainForm.h"
#include "harness/NestingScope.h"
#include "platform/FileContents.h"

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

TBatchSwitches ParseBatchSwitches(const std::vector<std::string>& Arguments) {
  return {HasSwitch(Arguments, 'C'), HasSwitch(Arguments, 'B'), HasSwitch(Arguments, 'V')};
}

void TMainForm::WMPOSTPROCESSING() {
  const TBatchSwitches switches = ParseBatchSwitches(environment_.CommandLineArguments());
  if (switches.DeleteFiles) {
    for (const std::string* name : {&FValidationFileName, &FBenchmarkFileName})
      if (platform::FileExists(*name)) platform::DeleteFile(*name);
  }
  if (!switches.BenchmarkAll && !switches.ValidateAll) return;

  window_.Show();
  window_.SetEnabled(false);
  window_.ProcessMessages();
  window_.SetEnabled(true);
  {
    TNestingScope running(batchRunDepth_);
    window_.ClickButton(switches.BenchmarkAll ? TButton::RunAllBenchmarksButton : TButton::ValidateAllButton);
  }
  window_.Close();
}

}  // namespace quarvel
