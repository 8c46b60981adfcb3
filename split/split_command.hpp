// split_command.hpp: vorpane-split: one configuration file in, a folder of jobs out, ready for GNU
// parallel or a Slurm job array.
#pragma once

namespace vorpane::split {

// Reads the command line and the configuration, cuts the interval and writes the folder. A refused
// command line prints the usage and ends the process with status 1, "-h" or "--help" with status 0;
// every other error is logged and printed and ends it with status 1. Returns 0.
int run_split(int argc, char** argv);

}  // namespace vorpane::split
