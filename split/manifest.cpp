// manifest.cpp: one "key=value" line per setting, then one line per job: "<name> <low> <high> <crc>",
// the CRC in eight hex digits, then "end". A manifest cut short has no "end" and does not read.
#include "split/manifest.hpp"

#include <cinttypes>
#include <cstdio>

#include "framework/record_seal.hpp"
#include "split/calculators.hpp"
#include "split/job_report.hpp"
#include "split/job_scripts.hpp"
#include "split/key_value_lines.hpp"

namespace vorpane::split {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kFirstLine = "vorpane-split manifest 1";

std::optional<ManifestJob> job_line(std::string_view line) {
    std::string_view words[4];
    for (std::string_view& word : words) {
        const std::size_t space = line.find(' ');
        word = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    if (!line.empty() || words[3].size() != 8) return std::nullopt;
    const auto low = whole_number<uint64_t>(words[1]);
    const auto high = whole_number<uint64_t>(words[2]);
    const auto crc = whole_number<uint32_t>(words[3], 16);
    if (!low || !high || !crc) return std::nullopt;
    return ManifestJob{std::string(words[0]), *low, *high, *crc};
}
}  // namespace

std::string manifest_text(const Manifest& manifest) {
    std::string text = std::string(kFirstLine) +
                       "\n# The jobs of this split: name, lowest and highest number, CRC-32 of its job.ini.\n"
                       "calculator=" +
                       manifest.calculator + "\nminimal=" + std::to_string(manifest.low) +
                       "\nmaximum=" + std::to_string(manifest.high) + "\njobs=" + std::to_string(manifest.jobs.size()) +
                       "\n";
    for (const ManifestJob& job : manifest.jobs) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %" PRIu64 " %" PRIu64 " %08" PRIx32 "\n", job.name.c_str(), job.low,
                      job.high, job.config_crc);
        text += line;
    }
    return text + "end\n";
}

ManifestReading read_manifest(const fs::path& path) {
    ManifestReading reading;
    const std::string text = read_whole(path);
    const std::vector<std::string_view> lines = split_lines(text);
    if (lines.empty() || lines[0] != kFirstLine) {
        // A manifest that is empty, cut in its first line or holding zeros there (a copy made before the
        // split's bytes reached the disk) is damaged, not absent; another file of that name is none.
        const std::string_view first = lines.empty() ? std::string_view() : lines[0];
        const bool cut = kFirstLine.substr(0, first.size()) == first || first.find('\0') != std::string_view::npos;
        std::error_code error;
        if (std::filesystem::exists(path, error) && cut) {
            reading.damaged_line = 1;
        } else {
            reading.missing = true;
        }
        return reading;
    }
    Manifest m;
    std::size_t at = 1;
    const auto fail_at = [&](std::size_t index) {
        reading.damaged_line = static_cast<unsigned>(index + 1);
        return reading;
    };
    while (at < lines.size() && !lines[at].empty() && lines[at][0] == '#') ++at;
    std::optional<uint64_t> low, high, count;
    if (at < lines.size())
        if (const auto v = value_of(lines[at], "calculator"); v && find_calculator(*v)) m.calculator = *v;
    if (m.calculator.empty()) return fail_at(at);
    if (++at < lines.size()) low = number_of<uint64_t>(lines[at], "minimal");
    if (!low) return fail_at(at);
    if (++at < lines.size()) high = number_of<uint64_t>(lines[at], "maximum");
    if (!high || *high < *low) return fail_at(at);
    if (++at < lines.size()) count = number_of<uint64_t>(lines[at], "jobs");
    if (!count || *count == 0) return fail_at(at);
    m.low = *low;
    m.high = *high;
    uint64_t next = m.low;  // where the next job must begin
    for (uint64_t i = 0; i < *count; ++i) {
        if (++at >= lines.size()) return fail_at(at);
        const auto job = job_line(lines[at]);
        if (!job || job->name != job_folder_name(i) || job->low != next || job->high < job->low || job->high > m.high) {
            return fail_at(at);
        }
        m.jobs.push_back(*job);
        next = job->high + 1;  // past the top only for the last job, which must end at the range's end
    }
    if (m.jobs.back().high != m.high) return fail_at(at);
    if (++at >= lines.size() || lines[at] != "end") return fail_at(at);
    if (at + 1 != lines.size()) return fail_at(at + 1);
    reading.manifest = std::move(m);
    return reading;
}

std::optional<uint32_t> file_crc(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    const std::string bytes = read_whole(path);
    return crc32(bytes.data(), bytes.size());
}

}  // namespace vorpane::split
