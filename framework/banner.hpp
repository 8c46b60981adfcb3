// banner.hpp: the banner (when show is 1) and the usage text, both printed only, never logged.
#pragma once

namespace vorpane {

// Prints the banner pair when the show setting is 1.
void print_banner();

// Prints the usage text. The Windows build names the calculator's own program file name (e.g.
// "calvor.exe"); elsewhere the program is named as it was called, `called_as` (argv[0], may be null).
void print_usage(const char* program_name, const char* called_as);

}  // namespace vorpane
