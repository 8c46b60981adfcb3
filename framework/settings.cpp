// settings.cpp: storage of the process-wide settings and percent scale.
#include "framework/settings.hpp"

namespace vorpane {

Settings& settings() {
    static Settings instance;
    return instance;
}

double& percent_scale() {
    static double scale = 0.0;
    return scale;
}

}  // namespace vorpane
