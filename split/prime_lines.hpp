// prime_lines.hpp: a job's result file held to what its calculator writes, line by line, and its prime
// lines ordered the way the merged file lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/messages.hpp"
#include "split/manifest.hpp"

namespace vorpane::split {

struct ListedLine {
    uint64_t prime;
    std::string_view text;  // the line without its line end
    unsigned line_number;   // 1-based, in its file
};

// The lines of `text` that read as prime lines, whatever else is wrong with them.
std::size_t prime_line_count(std::string_view text);

// Every line of a completed job's result file is an empty line, a run header of the split's
// calculator (`program_file`), a prime line as the calculators write it or a line an earlier start
// blanked after a power failure; the file ends with a line end. Every prime lies in the job's range,
// passes the deterministic test and is listed once. Their order is not checked: in group mode a
// thread lists the primes of a group in the order its kernel finds them. The first line that fails
// is said by `route`, naming the job, and nothing is returned; else the prime lines, highest first.
std::optional<std::vector<ListedLine>> checked_prime_lines(std::string_view text, const ManifestJob& job,
                                                           std::string_view program_file, Route route);

// The prime lines of a file that passed that check, highest first, read again without proving them
// again (the merge writes a file it checked before and whose bytes it finds unchanged).
std::vector<ListedLine> prime_lines_highest_first(std::string_view text);

}  // namespace vorpane::split
