// prime_lines.cpp: the lines are recognised by the calculators' own parsers, so a number cut short or
// padded is never taken for a prime, and primes are proven by the same test the calculators confirm
// their verdicts with.
#include "split/prime_lines.hpp"

#include <algorithm>

#include "framework/primality.hpp"
#include "framework/result_lines.hpp"
#include "split/job_report.hpp"
#include "split/texts.hpp"

namespace vorpane::split {

namespace {
// True only for a line of one or more spaces and nothing else: "   " is blanked, while "" is not
// (empty lines are skipped on their own) and " 7" is not.
bool blanked(std::string_view line) {
    return !line.empty() && line.find_first_not_of(' ') == std::string_view::npos;
}

// Stable: of two lines of one prime, the earlier stays first.
void sort_highest_first(std::vector<ListedLine>& lines) {
    // Sorts by prime, highest first. Being stable, it keeps two lines of one prime in file order,
    // so the duplicate check below names the later line.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ListedLine& a, const ListedLine& b) { return a.prime > b.prime; });
}
}  // namespace

std::size_t prime_line_count(std::string_view text) {
    std::size_t count = 0;
    // Counts every line that parse_prime_line accepts, with no range, primality or duplicate
    // check.
    for (const std::string_view line : split_lines(text)) count += parse_prime_line(line).has_value();
    return count;
}

std::optional<std::vector<ListedLine>> checked_prime_lines(std::string_view text, const ManifestJob& job,
                                                           std::string_view program_file, Route route) {
    const std::vector<std::string_view> lines = split_lines(text);
    const char* name = job.name.c_str();
    // An empty text passes and gives an empty list; a text whose last line lacks its line end is
    // reported with lines.size() as the line number.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        say(route, texts::kLineUnfinished, name, static_cast<unsigned>(lines.size()));
        return std::nullopt;
    }
    std::vector<ListedLine> listed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const unsigned number = static_cast<unsigned>(i + 1);
        if (line.empty() || blanked(line)) continue;
        if (is_run_header(line)) {
            // The header's first word must equal the split's calculator file; a header holding no
            // space is compared whole.
            if (line.substr(0, line.find(' ')) != program_file) {
                say(route, texts::kLineOtherProgram, name, number, std::string(program_file).c_str());
                return std::nullopt;
            }
            continue;
        }
        const auto fields = parse_prime_line(line);
        if (!fields) {
            say(route, texts::kLineUnknown, name, number);
            return std::nullopt;
        }
        const uint64_t p = fields->prime;
        // Both bounds are inclusive, as in ManifestJob.
        if (p < job.low || p > job.high) {
            say(route, texts::kLineOutside, name, number, p, job.low, job.high);
            return std::nullopt;
        }
        if (!is_prime64(p)) {
            say(route, texts::kLineComposite, name, number, p);
            return std::nullopt;
        }
        // The line's text is a view into the caller's text, which must outlive the returned list.
        listed.push_back({p, line, number});
    }
    sort_highest_first(listed);
    for (std::size_t k = 1; k < listed.size(); ++k) {
        if (listed[k].prime == listed[k - 1].prime) {
            say(route, texts::kLineTwice, name, listed[k].line_number, listed[k].prime);
            return std::nullopt;
        }
    }
    return listed;
}

std::vector<ListedLine> prime_lines_highest_first(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    std::vector<ListedLine> listed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines that do not parse, such as run headers and blank lines, are dropped without a
        // message.
        if (const auto fields = parse_prime_line(lines[i]))
            listed.push_back({fields->prime, lines[i], static_cast<unsigned>(i + 1)});
    }
    sort_highest_first(listed);
    return listed;
}

}  // namespace vorpane::split
