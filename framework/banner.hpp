// banner.hpp: the banner (when show is 1) and the usage text, both printed only, never logged.
#pragma once

namespace vorpane {

// Prints the banner pair when the show setting is 1.
void print_banner();

// Prints the usage text naming the calculator's own program file name (e.g. "calvor.exe").
void print_usage(const char* program_name);

}  // namespace vorpane
