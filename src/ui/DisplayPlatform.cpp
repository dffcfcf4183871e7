#include "ui/DisplayPlatform.h"

#include <QByteArray>
#include <QtGlobal>

namespace quarvel::ui {

void ChooseDisplayPlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace quarvel::ui
