// result_file.cpp: run header and prime lines. Lines are gathered and written with few large writes,
// so lines of calculators sharing the file at the same time are never torn.
#include "framework/result_file.hpp"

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

bool ResultFile::open() { return file_.open(kResultFile, platform::OpenMode::append); }

bool ResultFile::write_header(const char* program_name, uint32_t group, uint32_t threads) {
    char when[26];
    format_ctime(std::time(nullptr), when);
    char header[256];
    std::snprintf(header, sizeof header, "\n%s (group=%u, threads=%u) >>> %s", program_name, group, threads, when);
    return file_.write_text(header);
}

bool ResultFile::write_primes(const uint64_t* primes, std::size_t count, uint32_t elapsed_ms,
                              unsigned thread_number, uint32_t since_last_ms) {
    // Static: only the holder of the job lock writes primes, and nothing is allocated while workers run.
    static char batch[65536];
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char line[96];
        const std::size_t length =
            format_prime_line(line, sizeof line, primes[i], elapsed_ms, thread_number, since_last_ms);
        print_format("%c%s", 13, line);
        if (used + length + 1 > sizeof batch) {
            if (!file_.write(batch, used)) return false;
            used = 0;
        }
        used += platform::to_crlf(std::string_view(line, length), batch + used, sizeof batch - used);
    }
    return file_.write(batch, used);
}

}  // namespace vorpane
