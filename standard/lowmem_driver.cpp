// lowmem_driver.cpp: the low-memory run: small primes, range, resume "calvorl.chk", the table file
// opened and checked, windows, announcement, result file, workers, final message.
#include <tuple>

#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/platform/large_memory.hpp"
#include "framework/run.hpp"
#include "framework/settings.hpp"
#include "framework/verdicts.hpp"
#include "framework/small_primes.hpp"
#include "standard/calculators.hpp"
#include "standard/lowmem_worker.hpp"
#include "standard/texts.hpp"
#include "tables/table_file.hpp"
#include "tables/table_on_disk.hpp"

namespace vorpane::standard {

namespace {
// Open from the check to the end of the process; every worker reads through it.
platform::File g_table_file;
}  // namespace

int run_low_memory(const LowMemoryProfile& profile) {
    const tables::TableLayout& layout = *profile.layout;
    tables::ensure_table_present(layout);
    std::ignore = small_primes();  // built before any thread starts
    prepare_range(profile.run);
    // The break-point file is opened before the table file is checked, so a refused table file
    // leaves the record as it was.
    resume_or_create();
    tables::open_table(layout, g_table_file);
    // One window per thread, taken in one block before any worker starts.
    const uint64_t window_bytes = uint64_t{profile.window_entries} * 4u;
    auto* windows = static_cast<uint32_t*>(platform::allocate_large(window_bytes * settings().threads));
    if (windows == nullptr) fail(texts::kFailLoadingFile, layout.data_file);
    streamed_table() = {&g_table_file,         layout.data_file,       layout.entries,
                        profile.slice_entries, profile.window_entries, windows};
    divisor_source() = {layout.data_file, streamed_table_holds, tables::file_check_of(layout)};

    say(Route::print, profile.run.announcement);
    open_results();
    run_workers(lowmem_worker_thread);
    return finish_run();
}

}  // namespace vorpane::standard
