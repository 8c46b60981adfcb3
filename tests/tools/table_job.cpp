// table_job.cpp: runs the table job the way a table-using calculator does before its 64-bit job:
// "vorpane_table_job prime|factor -f config.ini". For tests and benchmarks.
// VORPANE_KILL_AT_WRITE=n ends the process with SIGKILL right after the n-th write to the data file,
// before the break-point record that counts it. VORPANE_TABLE_POOL_RECORDS=n caps the segment records.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/startup.hpp"
#include "tables/job_hooks.hpp"
#include "tables/table_file.hpp"

namespace {
unsigned long g_kill_at = 0;
unsigned long g_writes = 0;

void kill_at_write(uint32_t) {
    if (++g_writes == g_kill_at) std::raise(SIGKILL);
}
}  // namespace

int main(int argc, char** argv) {
    const bool prime = argc > 1 && std::strcmp(argv[1], "prime") == 0;
    const bool factor = argc > 1 && std::strcmp(argv[1], "factor") == 0;
    if (!prime && !factor) {
        std::fprintf(stderr, "usage: vorpane_table_job prime|factor -f config.ini\n");
        return 1;
    }
    // The calculators' start-up sees "-f config.ini" as its whole command line.
    vorpane::start_up(argc - 1, argv + 1, "vorpane_table_job");
    if (const char* kill_at = std::getenv("VORPANE_KILL_AT_WRITE")) {
        g_kill_at = std::strtoul(kill_at, nullptr, 10);
        vorpane::tables::set_after_data_write(kill_at_write);
    }
    if (const char* records = std::getenv("VORPANE_TABLE_POOL_RECORDS")) {
        vorpane::tables::set_pool_records(static_cast<uint32_t>(std::strtoul(records, nullptr, 10)));
    }
    vorpane::tables::build_table(prime ? vorpane::tables::kPrimeTable : vorpane::tables::kFactorTable);
    return 0;
}
