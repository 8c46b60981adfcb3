// result_file.hpp: "calvor.txt", the result file every calculator appends to: one run header per run,
// then one prime line per prime, shown on the console as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/platform/file.hpp"

namespace vorpane {

inline constexpr const char* kResultFile = "calvor.txt";

class ResultFile {
public:
    // Opens the file for appending, creating it when missing.
    [[nodiscard]] bool open();
    // Appends "\n<program> (group=G, threads=T) >>> <ctime text>".
    [[nodiscard]] bool write_header(const char* program_name, uint32_t group, uint32_t threads);
    // Primes already in the file (ascending), which write_primes passes over; none by default.
    void pass_over(const std::vector<uint64_t>* listed) { listed_ = listed; }
    // Prints each prime line after a carriage return and appends the lines to the file; the caller
    // holds the job lock. False when the file could not be written. `passed_over` counts the primes
    // left out because the file holds them already.
    [[nodiscard]] bool write_primes(const uint64_t* primes, std::size_t count, uint32_t elapsed_ms,
                                    unsigned thread_number, uint32_t since_last_ms, std::size_t* passed_over = nullptr);
    // The file's length after this run's last write: what a record counts.
    uint64_t end() const { return end_; }
    // Takes the file's length as it is now, after a change made through another handle.
    void refresh_end();
    platform::File& file() { return file_; }
    void close() { file_.close(); }

private:
    [[nodiscard]] bool append(const char* bytes, std::size_t length);

    platform::File file_;
    uint64_t end_ = 0;
    const std::vector<uint64_t>* listed_ = nullptr;
};

// Formats one prime line ("%llu ,  %u ms   ( thread %u ,  +%u ms )\n"); returns its length.
std::size_t format_prime_line(char* out, std::size_t capacity, uint64_t prime, uint32_t elapsed_ms,
                              unsigned thread_number, uint32_t since_last_ms);

}  // namespace vorpane
