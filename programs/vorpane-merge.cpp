// vorpane-merge.cpp: checks the jobs of a split and merges their results into one result file.
#include "split/merge_command.hpp"

int main(int argc, char** argv) {
    return vorpane::split::run_merge(argc, argv);
}
