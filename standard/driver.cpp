// driver.cpp: the full-memory run: the table in memory, range, resume, announcement, result file,
// workers, final message.
#include "framework/messages.hpp"
#include "framework/platform/file_users.hpp"
#include "framework/platform/large_memory.hpp"
#include "framework/run.hpp"
#include "framework/verdicts.hpp"
#include "standard/calculators.hpp"
#include "standard/divisor_table.hpp"
#include "standard/texts.hpp"
#include "standard/worker.hpp"
#include "tables/table_file.hpp"
#include "tables/table_map.hpp"
#include "tables/table_on_disk.hpp"

#if VORPANE_FAULT_INJECTION
#include "framework/kernel/fault.hpp"
#include "framework/small_primes.hpp"
#endif

namespace vorpane::standard {

namespace {
// The whole table in one block of the process's own, taken before any worker starts.
const uint32_t* load_private(const tables::TableLayout& layout) {
    auto* table = static_cast<uint32_t*>(platform::allocate_large(uint64_t{layout.memory_entries()} * 4u));
    if (table == nullptr) return nullptr;
    tables::load_table(layout, table);  // the small primes in front as well
#if VORPANE_FAULT_INJECTION
    fault::spoil_table_entries(table + kSmallPrimeCount, 0, layout.entries);
#endif
    return table;
}
}  // namespace

int run_full_memory(const FullMemoryProfile& profile) {
    const tables::TableLayout& layout = *profile.layout;
    tables::ensure_table_present(layout);
    // Alone, a calculator copies the table into private huge pages, the fastest walk. Beside others
    // that use the same file it maps the file shared instead: N calculators then hold one copy in the
    // page cache, in small pages: about a tenth slower to walk with four jobs on two cores
    // (bench/runs/shared_table_memory.sh).
    const uint32_t* table = platform::join_file_users(layout.data_file).value_or(false)
                                ? tables::map_table(layout)
                                : load_private(layout);
    if (table == nullptr) fail(texts::kFailLoadingFile, layout.data_file);
    divisor_table() = {table, layout.memory_entries()};
    divisor_source() = {layout.data_file, table_holds, tables::file_check_of(layout)};

    prepare_range(profile.run);
    resume_or_create();
    say(Route::print, profile.run.announcement);
    open_results();
    run_workers(worker_thread);
    return finish_run();
}

}  // namespace vorpane::standard
