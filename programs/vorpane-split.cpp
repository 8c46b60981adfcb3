// vorpane-split.cpp: cuts the interval of a configuration file into jobs for GNU parallel or Slurm.
#include "split/split_command.hpp"

int main(int argc, char** argv) {
    return vorpane::split::run_split(argc, argv);
}
