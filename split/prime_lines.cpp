// prime_lines.cpp: a line counts when formatting its numbers again gives the same text, so a number
// cut short by a cut-off is never taken for a prime.
#include "split/prime_lines.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "framework/result_file.hpp"
#include "split/job_report.hpp"

namespace vorpane::split {

std::vector<ListedLine> listed_lines(std::string_view text) {
    std::vector<ListedLine> listed;
    for (const std::string_view line : split_lines(text)) {
        if (line.empty() || line.front() < '0' || line.front() > '9' || line.size() > 200) continue;
        const std::string copy(line);
        uint64_t prime = 0;
        unsigned elapsed = 0, thread = 0, since = 0;
        if (std::sscanf(copy.c_str(), "%" SCNu64 " ,  %u ms   ( thread %u ,  +%u ms )", &prime, &elapsed,
                        &thread, &since) != 4) {
            continue;
        }
        char again[256];
        const std::size_t length = format_prime_line(again, sizeof again, prime, elapsed, thread, since);
        if (length == 0 || std::string_view(again, length - 1) != line) continue;  // "\n" not in `line`
        listed.push_back({prime, line});
    }
    return listed;
}

void order_descending_once(std::vector<ListedLine>& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ListedLine& a, const ListedLine& b) { return a.prime > b.prime; });
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const ListedLine& a, const ListedLine& b) { return a.prime == b.prime; }),
                lines.end());
}

}  // namespace vorpane::split
