// Which Qt platform the program draws on.
#pragma once

namespace quarvel::ui {

// Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) and without a
// platform chosen by the user (QT_QPA_PLATFORM), selects Qt's offscreen
// platform, so that the batch switches work on a server. Call before the
// application object exists.
void ChooseDisplayPlatform();

// Whether the platform Qt draws on shows anything to anybody: false on the
// offscreen and minimal platforms. Call once the application object exists.
bool PlatformHasDisplay();

}  // namespace quarvel::ui
