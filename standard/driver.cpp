// driver.cpp: the full-memory run: the table in one block, range, resume, announcement, result file,
// workers, final message.
#include <algorithm>

#include "framework/messages.hpp"
#include "framework/platform/large_memory.hpp"
#include "framework/run.hpp"
#include "framework/small_primes.hpp"
#include "standard/calculators.hpp"
#include "standard/divisor_table.hpp"
#include "standard/texts.hpp"
#include "standard/worker.hpp"
#include "tables/table_file.hpp"

namespace vorpane::standard {

int run_full_memory(const FullMemoryProfile& profile) {
    const tables::TableLayout& layout = *profile.layout;
    tables::ensure_table_present(layout);
    const SmallPrimeTable& small = small_primes();
    // One block for the whole process, taken before any worker starts.
    auto* table = static_cast<uint32_t*>(platform::allocate_large(uint64_t{layout.memory_entries()} * 4u));
    if (table == nullptr) fail(texts::kFailLoadingFile, layout.data_file);
    std::copy(small.begin(), small.begin() + kSmallPrimeCount, table);
    tables::load_table(layout, table);
    divisor_table() = {table, layout.memory_entries()};

    prepare_range(profile.run);
    resume_or_create();
    say(Route::print, profile.run.announcement);
    open_results();
    run_workers(worker_thread);
    return finish_run();
}

}  // namespace vorpane::standard
