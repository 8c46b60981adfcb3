// dialog_units.hpp: dialog units to pixels, from the font's metrics, the way the Windows dialog
// framework converts its templates, so the window keeps the proportions it was laid out in.
#pragma once

#include <QFontMetrics>
#include <QRect>

namespace vorpane::launcher {

struct DialogUnits {
    int average_width;  // of the 52 Latin letters, rounded
    int height;         // the font's line height

    static DialogUnits of(const QFontMetrics& metrics);
    int x(int units) const;  // horizontal units to pixels
    int y(int units) const;  // vertical units to pixels
    QRect rect(int x_units, int y_units, int width_units, int height_units) const;
};

}  // namespace vorpane::launcher
