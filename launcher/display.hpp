// display.hpp: whether a window can be shown at all, decided before Qt is started, since Qt aborts
// (status 134, "Reinstalling the application may fix this problem") when no platform plugin loads.
#pragma once

#include <QStringList>

#include "launcher/platform.hpp"

namespace vorpane::launcher {

// True when the environment names a display (DISPLAY, WAYLAND_DISPLAY) or a Qt platform
// (QT_QPA_PLATFORM), or the command line names one (-platform).
bool display_named(const Environment& environment, const QStringList& arguments);

}  // namespace vorpane::launcher
