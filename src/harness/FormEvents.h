// What the window hands to the form: its events, and the form's answer to
// whether one of its handlers is running. The form alone counts the nesting
// of its handlers; the window asks, to hold back a repaint or a close until
// the outermost handler has ended.
#pragma once

#include <string>

#include "harness/MainWindowInterface.h"

namespace quarvel {

class IFormEvents {
 public:
  virtual ~IFormEvents() = default;

  virtual void OnRadioIndexChanged() = 0;
  virtual void OnButtonClick(TButton button) = 0;
  virtual void OnMessage(int message) = 0;

  // True from the start to the end of the outermost handler.
  virtual bool HandlerRunning() const = 0;
  // True while batch mode runs its run-all action.
  virtual bool BatchRunActive() const = 0;

  // Where the report's runs come from, for the chart window's subtitle: the
  // report itself, the date and time now and the processor class.
  virtual std::string ReportChartSource() = 0;
};

}  // namespace quarvel
