// result_lines.hpp: the lines the calculators write to the result file, recognised exactly: prime
// lines and run headers, and whether a piece of text cut off by the end of the file is the start of
// one of them (what a power failure leaves of a line being written).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorpane {

struct PrimeLineFields {
    uint64_t prime;
    uint32_t elapsed_ms;
    unsigned thread_number;
    uint32_t since_ms;
};

// A line (without its line end) exactly as format_prime_line writes it: formatting its numbers again
// gives the same text, so a number cut short or padded is never taken for a prime.
std::optional<PrimeLineFields> parse_prime_line(std::string_view line);

// "<program>.exe (group=G, threads=T) >>> <ctime text>", the line after a run's empty line.
bool is_run_header(std::string_view line);

// Whether `text` (no line end, a CR at its end allowed) is the beginning of a prime line or of a run
// header, including the whole line itself.
bool starts_a_result_line(std::string_view text);

}  // namespace vorpane
