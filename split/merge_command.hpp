// merge_command.hpp: vorpane-merge: checks that every job of a split completed and writes the one
// result file of the whole interval.
#pragma once

namespace vorpane::split {

// Returns the exit status: 0 when every job completed without computation errors; 1 when a job did not
// complete or failed its check (nothing is written) or when jobs met computation errors (the merged
// file is written: its primes are exact, but the machine failed the test). Other errors end the
// process with status 1; "-h" or "--help" prints the usage and ends it with status 0.
// "--job <job folder>" checks one job and writes its record instead: status 0 when it did, 2 when
// the job has not completed, 1 when it is not sound.
int run_merge(int argc, char** argv);

}  // namespace vorpane::split
