// dialog_units.cpp: base units as GetDialogBaseUnits' font variant finds them, scaled with MulDiv's
// rounding; each of x, y, width and height is converted on its own, as for a template's controls.
#include "launcher/dialog_units.hpp"

#include <QString>
#include <cmath>

namespace vorpane::launcher {
namespace {

int scaled(int value, int base, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(value) * base / divisor));
}

}  // namespace

DialogUnits DialogUnits::of(const QFontMetrics& metrics) {
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogUnits{(letters / 26 + 1) / 2, metrics.height()};
}

int DialogUnits::x(int units) const {
    return scaled(units, average_width, 4);
}

int DialogUnits::y(int units) const {
    return scaled(units, height, 8);
}

QRect DialogUnits::rect(int x_units, int y_units, int width_units, int height_units) const {
    return QRect(x(x_units), y(y_units), x(width_units), y(height_units));
}

}  // namespace vorpane::launcher
