// job_report.cpp: a job completed when its break-point file is gone, its log ends with the final pair
// of a run (OK, or finished with computation errors) and its result file holds a run header. The
// final pair is recognised in both languages, since a job keeps the language it was configured with.
#include "split/job_report.hpp"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "framework/messages.hpp"
#include "framework/text_parsers.hpp"
#include "framework/texts.hpp"
#include "split/calculators.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The number at `at` in `text`, read by `format`; nothing when there is none.
template <typename T>
std::optional<T> number_at(std::string_view text, std::size_t at, const char* format) {
    if (at > text.size()) return std::nullopt;
    const std::string rest(text.substr(at));
    T value{};
    if (std::sscanf(rest.c_str(), format, &value) != 1) return std::nullopt;
    return value;
}

// What every message of a format begins with (up to its first conversion) and ends with (after its
// last), so the final pairs are recognised from the very texts the calculators log.
struct FormatEnds {
    std::string_view lead;
    std::string_view tail;
};
FormatEnds ends_of(std::string_view format) {
    const std::size_t last = format.rfind('%');
    const std::size_t last_end = format.find_first_of("diouxXfFeEgGs", last + 1) + 1;
    return {format.substr(0, format.find('%')), format.substr(last_end)};
}

// The two bounds a final pair names, after the text its format puts before the first of them
// ("(range " in English): "%llu -%llu" or "%llu - %llu".
std::optional<std::pair<uint64_t, uint64_t>> range_in(std::string_view text, std::string_view format) {
    const std::size_t open = format.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view before = format.substr(open, format.find('%', open) - open);
    const std::size_t at = text.find(before);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string rest(text.substr(at + before.size()));
    uint64_t low = 0, high = 0;
    if (std::sscanf(rest.c_str(), "%" SCNu64 " -%" SCNu64, &low, &high) != 2) return std::nullopt;
    return std::pair{low, high};
}

// Whether the line is a run header, "<program>.exe (group=G, threads=T) >>> <ctime>", of a calculator;
// if so, the report takes its program and time.
bool read_run_header(std::string_view line, JobReport& report) {
    const std::size_t open = line.find(" (group=");
    const std::size_t arrows = line.find(") >>> ");
    if (open == std::string_view::npos || arrows == std::string_view::npos || arrows < open) return false;
    if (find_by_program_file(line.substr(0, open)) == nullptr) return false;
    report.program = std::string(line.substr(0, open));
    report.first_start = parse_ctime(line.substr(arrows + 6));
    return true;
}

void read_bounds(const fs::path& config, JobReport& report) {
    const std::string text = read_whole(config);
    for (const std::string_view line : split_lines(text)) {
        const std::string value(line.substr(line.find('=') + 1));
        if (starts_with(line, "minimal=")) report.low = parse_integer64(value.c_str()).value_or(0);
        if (starts_with(line, "maximum=")) report.high = parse_integer64(value.c_str()).value_or(0);
    }
    if (report.low > report.high) std::swap(report.low, report.high);
}
}  // namespace

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(begin, i - begin));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            begin = ++i;
        } else {
            ++i;
        }
    }
    if (begin < text.size()) lines.push_back(text.substr(begin));
    return lines;
}

std::optional<LogRecord> last_log_record(std::string_view log) {
    std::optional<LogRecord> last;
    for (const std::string_view line : split_lines(log)) {
        if (starts_with(line, " == ")) {
            if (last) last->texts.push_back(line.substr(4));
        } else if (!line.empty()) {
            last = LogRecord{line, {}};
        }
    }
    return last;
}

std::optional<FinalMessage> parse_final_message(std::string_view text) {
    for (const MessagePair* pair : {&texts::kRunFinished, &texts::kRunFailedTest}) {
        for (const std::string_view format : {pair->chinese, pair->english}) {
            const FormatEnds ends = ends_of(format);
            if (!starts_with(text, ends.lead) || !ends_with(text, ends.tail)) continue;
            // The time is the last number, right before the tail; the padding of its field is blank.
            const std::string_view body = text.substr(0, text.size() - ends.tail.size());
            const auto seconds = number_at<double>(body, body.find_last_not_of("0123456789.") + 1, "%lf");
            // The error count is the failed pair's first conversion.
            const auto errors =
                pair == &texts::kRunFailedTest ? number_at<unsigned>(text, ends.lead.size(), "%u") : 0u;
            const auto range = range_in(text, format);
            if (seconds && errors && range) return FinalMessage{*errors, *seconds, range->first, range->second};
        }
    }
    return std::nullopt;
}

std::optional<std::time_t> parse_ctime(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::tm when{};
    in >> std::get_time(&when, "%a %b %d %H:%M:%S %Y");
    if (in.fail()) return std::nullopt;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

JobReport inspect_job(const fs::path& job) {
    JobReport report;
    report.name = job.filename().string();
    read_bounds(job / "job.ini", report);

    std::error_code error;
    for (const auto& entry : fs::directory_iterator(job, error)) {
        if (entry.path().extension() == ".chk") report.breakpoint_left = true;
    }

    const std::string log = read_whole(job / "Vorpane.log");
    if (const auto record = last_log_record(log)) {
        for (const std::string_view text : record->texts) {
            if (const auto final_message = parse_final_message(text)) {
                report.final_message = true;
                report.computation_errors = final_message->computation_errors;
                report.ran_low = final_message->low;
                report.ran_high = final_message->high;
                report.seconds = final_message->seconds;
                report.end = parse_ctime(record->when);
                break;
            }
        }
    }

    const std::string results = read_whole(job / "calvor.txt");
    for (const std::string_view line : split_lines(results)) {
        if (read_run_header(line, report)) {
            report.run_header = true;
            break;
        }
    }
    return report;
}

}  // namespace vorpane::split
