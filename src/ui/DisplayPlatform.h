// Which Qt platform the program draws on.
#pragma once

namespace quarvel::ui {

// Without a display (neither DISPLAY nor WAYLAND_DISPLAY set) and without a
// platform chosen by the user (QT_QPA_PLATFORM), selects Qt's offscreen
// platform, so that the batch switches work on a server. Call before the
// application object exists.
void ChooseDisplayPlatform();

}  // namespace quarvel::ui
