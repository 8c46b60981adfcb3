// display.cpp: only names are checked, not whether the display answers: a display that is named but
// gone is Qt's to report.
#include "launcher/display.hpp"

namespace vorpane::launcher {

bool display_named(const Environment& environment, const QStringList& arguments) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (auto value = environment.variable(name); value && !value->empty()) {
            return true;
        }
    }
    return arguments.contains(QStringLiteral("-platform"));
}

}  // namespace vorpane::launcher
