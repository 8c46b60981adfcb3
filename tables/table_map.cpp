// table_map.cpp: the table file mapped behind the small primes. The check of every entry walks the
// mapping in the chunks a loaded table reports, so the progress lines mean the same.
#include "tables/table_map.hpp"

#include <cstring>

#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/platform/shared_file_map.hpp"
#include "framework/platform/tick.hpp"
#include "framework/small_primes.hpp"
#include "tables/table_file.hpp"
#include "tables/table_integrity.hpp"
#include "tables/texts.hpp"

namespace vorpane::tables {

const uint32_t* map_table(const TableLayout& layout) {
    const uint32_t started = platform::tick_ms();
    platform::File file;
    open_checked(layout, file);
    constexpr size_t head_bytes = kSmallPrimeCount * sizeof(uint32_t);
    void* head = platform::map_file_after_head(file.native_handle(), head_bytes, layout.bytes());
    file.close();  // the mapping keeps the file
    if (head == nullptr) return nullptr;
    auto* table = static_cast<uint32_t*>(head);
    std::memcpy(table, small_primes().data(), head_bytes);

    // The scan of every entry faults every page in, so the workers start on a table in memory.
    IntegrityScan scan(layout, scrutiny_for(layout));
    size_t in_memory = kSmallPrimeCount;
    size_t left = layout.bytes();
    while (left > 0) {
        const size_t chunk = left < kLoadChunkBytes ? left : kLoadChunkBytes;
        const size_t words = chunk / 4;
        scan.take(table + in_memory, words);
        in_memory += words;
        left -= chunk;
        print_load_progress(in_memory, started);
    }
    if (table[layout.last_index()] != kLargestPrime32) fail(texts::kFailLoading, layout.data_file);
    scan.finish();
    say(Route::log, texts::kLoadTime, layout.data_file, (platform::tick_ms() - started) * 0.001);
    return table;
}

}  // namespace vorpane::tables
