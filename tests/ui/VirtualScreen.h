// An X server without a screen of its own (Xvfb) for one test, and the
// request a window manager sends when a user closes a window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace quarvel::testing {

class VirtualScreen {
 public:
  // Starts the server and waits until it takes connections; Available() is
  // false when it cannot be started (no Xvfb on the machine).
  VirtualScreen();
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  bool Available() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }

  // Waits at most limit for a shown top-level window of process, then asks
  // each such window to close as its close button does (WM_DELETE_WINDOW).
  // False when none was shown in time.
  bool CloseWindowsOf(pid_t process, std::chrono::seconds limit) const;

 private:
  pid_t server_ = -1;
  std::string display_;
};

}  // namespace quarvel::testing
