// table_file.cpp: the completeness test, the presence check, and loading or opening a table file
// with the length and last-entry checks that stand in for a checksum.
#include "tables/table_file.hpp"

#include <algorithm>
#include <cstring>

#include "framework/messages.hpp"
#include "framework/platform/tick.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"
#include "tables/table_integrity.hpp"
#include "tables/texts.hpp"

namespace vorpane::tables {

namespace {
bool last_entry_ok(platform::File& file, int64_t length) {
    uint32_t last = 0;
    return length >= 4 && file.read_at(length - 4, &last, sizeof last) && last == kLargestPrime32;
}

// A progress line after each 32 MiB the load threads complete: the entries in memory, small primes
// included.
void print_progress(uint64_t entries_read, const void* started) {
    print_load_progress(kSmallPrimeCount + entries_read, *static_cast<const uint32_t*>(started));
}
}  // namespace

void open_checked(const TableLayout& layout, platform::File& file) {
    say(Route::print, layout.primes_only ? texts::kGettingPrimes : texts::kGettingFactors);
    if (!file.open(layout.data_file, platform::OpenMode::read)) fail(vorpane::texts::kFailOpeningFile, layout.data_file);
    const int64_t length = file.size();
    if (length != static_cast<int64_t>(layout.bytes())) fail(texts::kWrongDataLength, layout.data_file);
    if (!last_entry_ok(file, length)) fail(texts::kWrongData, layout.data_file);
}

Completeness test_completeness(const TableLayout& layout) {
    platform::File file;
    if (!file.open(layout.data_file, platform::OpenMode::read)) return Completeness::missing;
    const int64_t length = file.size();
    const auto complete = static_cast<int64_t>(layout.bytes());
    if (length < complete) return Completeness::shorter;
    if (length > complete) return Completeness::longer;
    return last_entry_ok(file, length) ? Completeness::complete : Completeness::wrong_last_entry;
}

void build_table(const TableLayout& layout) {
    const double run_scale = percent_scale();
    percent_scale() = 100.0 / kLargestPrime32;
    run_table_job(layout);
    percent_scale() = run_scale;
}

void ensure_table_present(const TableLayout& layout) {
    if (platform::file_opens(layout.data_file)) return;
    say(Route::log_and_print, layout.primes_only ? texts::kPrimesFileMissing : texts::kFactorFileMissing,
        layout.data_file);
    build_table(layout);
}

void print_load_progress(size_t entries_in_memory, uint32_t started) {
    print_format("%c%5.2f %% ,  %u ms", 13, static_cast<double>(entries_in_memory) * percent_scale(),
                 platform::tick_ms() - started);
}

void load_table(const TableLayout& layout, uint32_t* table) {
    const uint32_t started = platform::tick_ms();
    platform::File file;
    open_checked(layout, file);
    std::memcpy(table, small_primes().data(), kSmallPrimeCount * sizeof(uint32_t));
    // A table without a digest is proved as it comes in: the load's lines then follow the proof.
    const Scrutiny scrutiny = scrutiny_for(layout);
    Fletcher4 digest;
    const bool read_all =
        read_and_scan(layout, file, table + kSmallPrimeCount, digest, print_progress, &started, scrutiny);
    file.close();
    if (!read_all || table[layout.last_index()] != kLargestPrime32) fail(texts::kFailLoading, layout.data_file);
    settle_digest(layout, digest, scrutiny);
    say(Route::log, texts::kLoadTime, layout.data_file, (platform::tick_ms() - started) * 0.001);
}

void open_table(const TableLayout& layout, platform::File& file) {
    open_checked(layout, file);
    // Silent read-through, but for the proof of a table without a digest: its pass of the check sieve
    // takes long enough to show the load's progress lines.
    const uint32_t started = platform::tick_ms();
    const Scrutiny scrutiny = scrutiny_for(layout);
    Fletcher4 digest;
    if (!read_and_scan(layout, file, nullptr, digest, scrutiny == Scrutiny::list ? print_progress : nullptr, &started,
                       scrutiny)) {
        fail(vorpane::texts::kErrorReadingFile, layout.data_file);
    }
    settle_digest(layout, digest, scrutiny);
}

}  // namespace vorpane::tables
