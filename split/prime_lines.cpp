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
bool blanked(std::string_view line) {
    return !line.empty() && line.find_first_not_of(' ') == std::string_view::npos;
}
}  // namespace

std::size_t prime_line_count(std::string_view text) {
    std::size_t count = 0;
    for (const std::string_view line : split_lines(text)) count += parse_prime_line(line).has_value();
    return count;
}

std::optional<std::vector<ListedLine>> checked_prime_lines(std::string_view text, const ManifestJob& job,
                                                           std::string_view program_file, Route route) {
    const std::vector<std::string_view> lines = split_lines(text);
    const char* name = job.name.c_str();
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        say(route, texts::kLineUnfinished, name, static_cast<unsigned>(lines.size()));
        return std::nullopt;
    }
    std::vector<ListedLine> listed;
    std::vector<unsigned> line_numbers;  // of `listed`, for the message about a repeat
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const unsigned number = static_cast<unsigned>(i + 1);
        if (line.empty() || blanked(line)) continue;
        if (is_run_header(line)) {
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
        if (p < job.low || p > job.high) {
            say(route, texts::kLineOutside, name, number, p, job.low, job.high);
            return std::nullopt;
        }
        if (!is_prime64(p)) {
            say(route, texts::kLineComposite, name, number, p);
            return std::nullopt;
        }
        listed.push_back({p, line});
        line_numbers.push_back(number);
    }
    std::vector<std::size_t> order(listed.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return listed[a].prime != listed[b].prime ? listed[a].prime > listed[b].prime : a < b;
    });
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (listed[order[k]].prime == listed[order[k - 1]].prime) {
            say(route, texts::kLineTwice, name, line_numbers[order[k]], listed[order[k]].prime);
            return std::nullopt;
        }
    }
    std::vector<ListedLine> descending;
    descending.reserve(order.size());
    for (const std::size_t i : order) descending.push_back(listed[i]);
    return descending;
}

}  // namespace vorpane::split
