// result_file.cpp: run header and prime lines. Lines are gathered and written with few large writes,
// so lines of calculators sharing the file at the same time are never torn.
#include "framework/result_file.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "framework/log.hpp"
#include "framework/messages.hpp"

namespace vorpane {

std::size_t format_prime_line(char* out, std::size_t capacity, uint64_t prime, uint32_t elapsed_ms,
                              unsigned thread_number, uint32_t since_last_ms) {
    const int length = std::snprintf(out, capacity, "%" PRIu64 " ,  %u ms   ( thread %u ,  +%u ms )\n", prime,
                                     elapsed_ms, thread_number, since_last_ms);
    return length < 0 ? 0 : static_cast<std::size_t>(length);
}

bool ResultFile::open() {
    if (!file_.open(kResultFile, platform::OpenMode::append)) return false;
    refresh_end();
    return true;
}

void ResultFile::refresh_end() {
    const int64_t size = file_.size();
    end_ = size > 0 ? static_cast<uint64_t>(size) : 0;
}

bool ResultFile::append(const char* bytes, std::size_t length) {
    if (!file_.write(bytes, length)) return false;
    // Appending leaves the position at the end of this write, wherever other calculators' lines went.
    const int64_t at = file_.position();
    if (at > 0) end_ = static_cast<uint64_t>(at);
    return true;
}

bool ResultFile::write_header(const char* program_name, uint32_t group, uint32_t threads) {
    char when[26];
    format_ctime(std::time(nullptr), when);
    char header[256];
    std::snprintf(header, sizeof header, "\n%s (group=%u, threads=%u) >>> %s", program_name, group, threads, when);
    char on_disk[512];
    return append(on_disk, platform::to_crlf(header, on_disk, sizeof on_disk));
}

bool ResultFile::write_primes(const uint64_t* primes, std::size_t count, uint32_t elapsed_ms, unsigned thread_number,
                              uint32_t since_last_ms, std::size_t* passed_over) {
    // Static: only the holder of the job lock writes primes, and nothing is allocated while workers run.
    static char batch[65536];
    std::size_t used = 0;
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (listed_ != nullptr && std::binary_search(listed_->begin(), listed_->end(), primes[i])) {
            ++skipped;
            continue;
        }
        char line[96];
        const std::size_t length =
            format_prime_line(line, sizeof line, primes[i], elapsed_ms, thread_number, since_last_ms);
        print_format("%c%s", 13, line);
        if (used + length + 1 > sizeof batch) {
            if (!append(batch, used)) return false;
            used = 0;
        }
        used += platform::to_crlf(std::string_view(line, length), batch + used, sizeof batch - used);
    }
    if (passed_over != nullptr) *passed_over = skipped;
    return used == 0 || append(batch, used);
}

}  // namespace vorpane
