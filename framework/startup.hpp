// startup.hpp: the start-up every calculator shares: defaults, command line, configuration, banner.
#pragma once

namespace vorpane {

// Checks the command line ("-f" and the configuration file name) and reads the configuration.
// A wrong command line prints the banner and the usage text naming `program_name` and ends with
// status 1; a name of 2048 characters or more ends with "Too long of the command parameter".
void start_up(int argc, char** argv, const char* program_name);

}  // namespace vorpane
