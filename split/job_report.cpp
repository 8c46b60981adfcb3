// job_report.cpp: a job completed when its break-point file is gone, its log ends with the final pair
// of a run (OK, or finished with computation errors) and its result file holds a run header. The
// final pair is recognised in both languages, since a job keeps the language it was configured with.
#include "split/job_report.hpp"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "framework/text_parsers.hpp"
#include "split/calculators.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The number after `marker` in `text`, read by `format`; nothing when either is missing.
template <typename T>
std::optional<T> number_after(std::string_view text, std::string_view marker, const char* format) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string rest(text.substr(at + marker.size()));
    T value{};
    if (std::sscanf(rest.c_str(), format, &value) != 1) return std::nullopt;
    return value;
}

// Whether the line is a run header, "<program>.exe (group=G, threads=T) >>> <ctime>", of a calculator.
bool is_run_header(std::string_view line, std::optional<std::time_t>& when) {
    const std::size_t open = line.find(" (group=");
    const std::size_t arrows = line.find(") >>> ");
    if (open == std::string_view::npos || arrows == std::string_view::npos || arrows < open) return false;
    if (find_by_program_file(line.substr(0, open)) == nullptr) return false;
    when = parse_ctime(line.substr(arrows + 6));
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
    const auto seconds = [&](std::string_view marker) { return number_after<double>(text, marker, "%lf"); };
    if (starts_with(text, "Calculating 64bit primes OK (range ") ||
        starts_with(text, "完成64位质数计算(范围")) {
        const auto s = starts_with(text, "Calculating") ? seconds("total time usage ") : seconds("总耗时");
        if (s) return FinalMessage{0, *s};
    }
    if (starts_with(text, "Calculating 64bit primes finished with ")) {
        const auto errors = number_after<unsigned>(text, "finished with ", "%u");
        const auto s = seconds("total time usage ");
        if (errors && s) return FinalMessage{*errors, *s};
    }
    if (starts_with(text, "完成64位质数计算，发现")) {
        const auto errors = number_after<unsigned>(text, "发现", "%u");
        const auto s = seconds("总耗时");
        if (errors && s) return FinalMessage{*errors, *s};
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
                report.seconds = final_message->seconds;
                report.end = parse_ctime(record->when);
                break;
            }
        }
    }

    const std::string results = read_whole(job / "calvor.txt");
    for (const std::string_view line : split_lines(results)) {
        if (is_run_header(line, report.first_start)) {
            report.run_header = true;
            break;
        }
    }
    return report;
}

}  // namespace vorpane::split
