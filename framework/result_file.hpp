// result_file.hpp: "calvor.txt", the result file every calculator appends to: one run header per run,
// then one prime line per prime, shown on the console as well.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/platform/file.hpp"

namespace vorpane {

inline constexpr const char* kResultFile = "calvor.txt";

class ResultFile {
public:
    // Opens the file for appending, creating it when missing.
    [[nodiscard]] bool open();
    // Appends "\n<program> (group=G, threads=T) >>> <ctime text>".
    [[nodiscard]] bool write_header(const char* program_name, uint32_t group, uint32_t threads);
    // Prints each prime line after a carriage return and appends the lines to the file; the caller
    // holds the job lock. False when the file could not be written.
    [[nodiscard]] bool write_primes(const uint64_t* primes, std::size_t count, uint32_t elapsed_ms,
                                    unsigned thread_number, uint32_t since_last_ms);
    void close() { file_.close(); }

private:
    platform::File file_;
};

// Formats one prime line ("%llu ,  %u ms   ( thread %u ,  +%u ms )\n"); returns its length.
std::size_t format_prime_line(char* out, std::size_t capacity, uint64_t prime, uint32_t elapsed_ms,
                              unsigned thread_number, uint32_t since_last_ms);

}  // namespace vorpane
