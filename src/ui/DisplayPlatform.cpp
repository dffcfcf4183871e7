/*
 * Picks Qt's platform through an environment variable before start-up, and later asks the running
 * application which platform it got.
 */
#include "ui/DisplayPlatform.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGlobal>

namespace quarvel::ui {

void ChooseDisplayPlatform() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  // A variable that is set but empty counts as no display.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool PlatformHasDisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

}  // namespace quarvel::ui
