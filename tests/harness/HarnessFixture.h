// A form on a recording window and a replayed environment, wired as the
// real window wires it: radio changes, button clicks and posted messages go
// to the form's event entry points.
#pragma once

#include <string>
#include <vector>

#include "harness/MainForm.h"
#include "support/RecordingWindow.h"
#include "support/ReplayEnvironment.h"

namespace quarvel::testing {

struct HarnessFixture {
  RecordingWindow window{CandidateRadioItems()};
  ReplayEnvironment environment;
  TMainForm form{window, environment};

  HarnessFixture() {
    window.caption = "Quarvel for Tarnwick Version 1.6.4";
    window.onRadioIndexChanged = [this] { form.OnRadioIndexChanged(); };
    window.onButtonClick = [this](TButton button) { form.OnButtonClick(button); };
    window.onMessage = [this](int message) { form.OnMessage(message); };
  }
};

// The columns of a TAB-separated report line.
std::vector<std::string> Columns(const std::string& line);

}  // namespace quarvel::testing
