// A form on a recording window, prepared as start-up leaves it for a
// validation: the benchmark table and the test set are built and the
// reference (entry 0) is the current candidate.
#pragma once

#include <string>
#include <vector>

#include "candidates/CountedString.h"
#include "harness/HarnessGlobals.h"
#include "harness/MainForm.h"
#include "support/RecordingWindow.h"

namespace quarvel::testing {

struct ValidationFixture {
  RecordingWindow window;
  TMainForm form{window};

  explicit ValidationFixture(std::vector<std::string> radioItems) : window(std::move(radioItems)) {
    window.onRadioIndexChanged = [this] { form.FunctionSelectionRadioGroupClick(); };
    form.FillTestStringArrays();
    form.FunctionSelectionRadioGroupClick();
    form.FillTestSetArray();
  }

  // The status line of the last test that ran before "Validate Completed".
  std::string LastRunningTest() const {
    for (auto text = window.statusTexts.rbegin(); text != window.statusTexts.rend(); ++text)
      if (text->starts_with("Running Validate")) return *text;
    return {};
  }
};

// The report line a validation of `function` under `name` must append.
inline std::string ValidationLine(const std::string& name, TPosExFunction function, const char* verdict) {
  const char digits[] = "0123456789ABCDEF";
  return name + '\t' + digits[reinterpret_cast<std::uintptr_t>(function) % 16] + '\t' + verdict;
}

}  // namespace quarvel::testing
