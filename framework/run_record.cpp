// run_record.cpp: formatting and reading the 64-bit break-point record.
#include "framework/run_record.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/record_seal.hpp"
#include "framework/result_file.hpp"
#include "framework/texts.hpp"

namespace vorpane {

std::size_t format_run_record(const RunRecord& record, uint64_t synced, char* out, std::size_t capacity) {
    char text[kRunRecordBytes];
    int used =
        std::snprintf(text, sizeof text, "file=%s\nth=%u\nt=%u\ni=\n", kResultFile, record.threads, record.elapsed);
    for (uint32_t k = 0; k < record.threads; ++k) {
        used += std::snprintf(text + used, sizeof text - used, "%" PRIu64 "\n", record.position[k]);
    }
    used += std::snprintf(text + used, sizeof text - used, "n=\n");
    for (uint32_t k = 0; k < record.threads; ++k) {
        used += std::snprintf(text + used, sizeof text - used, "%u\n", record.n[k]);
    }
    for (uint32_t u = 0; u < record.undecided_count; ++u) {
        used += std::snprintf(text + used, sizeof text - used, "u=%" PRIu64 "\n", record.undecided[u]);
    }
    used += std::snprintf(text + used, sizeof text - used,
                          "seq=%" PRIu64 "\nfrom=%" PRIu64 "\nend=%" PRIu64 "\nsynced=%" PRIu64 "\n", record.seq,
                          record.from, record.end, synced);
    const std::size_t length = platform::to_crlf(std::string_view(text, static_cast<std::size_t>(used)), out, capacity);
    return seal_record(out, length, capacity);
}

namespace {
// A 64-bit value of "seq=", "from=", "end=", "synced=": plain decimal digits, nothing else.
bool parse_count(const char* text, uint64_t& value) {
    const bool digits = text[0] != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
    const std::optional<uint64_t> parsed = digits ? parse_integer64(text) : std::nullopt;
    if (!parsed) return false;
    value = *parsed;
    return true;
}
}  // namespace

RecordReading read_run_record(RecordText& text, const RunRecordRules& rules, RunRecord& record) {
    char line[kLineBuffer];
    const char* v;
    bool whole = true;
    unsigned tracked_lines = 0;
    record.threads = rules.threads;
    while (text.next_line(line, &whole)) {
        // Every line is written whole with a line end; one cut short (by the end of the file, or by
        // zeros where its bytes never reached the disk) belongs to a cut record.
        if (!whole) return RecordReading::damaged;
        if ((v = match_key(line, "file="))) {
            if (std::string_view(v) != kResultFile) fail(texts::kBreakpointNameMismatch, kResultFile);
        } else if (match_key(line, "i=")) {
            for (uint32_t k = 0; k < rules.threads; ++k) {
                // A record that ends inside its block is cut; trusting a shorter number would skip
                // candidates.
                if (!text.block_line(line)) return RecordReading::damaged;
                record.position[k] = parse_integer64_or_fail(line);
            }
        } else if (match_key(line, "n=")) {
            for (uint32_t k = 0; k < rules.threads; ++k) {
                // A block cut before its value keeps the initial divisor bound: always right, only
                // slower. A value cut inside its digits is damage.
                bool at_end = false;
                if (!text.block_line(line, &at_end)) {
                    if (!at_end) return RecordReading::damaged;
                    continue;
                }
                const uint32_t n = parse_decimal(line, 12);
                if (!rules.n_acceptable(n)) fail(texts::kBreakpointValueMismatch, line);
                record.n[k] = n;
            }
        } else if ((v = match_key(line, "t="))) {
            record.elapsed = parse_decimal(v, 12);
        } else if ((v = match_key(line, "th="))) {
            if (parse_decimal(v, 12) != rules.threads) fail(texts::kBreakpointThreadsMismatch, rules.threads);
        } else if ((v = match_key(line, "u="))) {
            uint64_t number = 0;
            if (!parse_count(v, number) || record.undecided_count == kMaxUndecided) {
                fail(texts::kBreakpointValueMismatch, line);
            }
            record.undecided[record.undecided_count++] = number;
        } else if ((v = match_key(line, "seq="))) {
            if (!parse_count(v, record.seq)) fail(texts::kBreakpointValueMismatch, line);
            ++tracked_lines;
        } else if ((v = match_key(line, "from="))) {
            if (!parse_count(v, record.from)) fail(texts::kBreakpointValueMismatch, line);
            ++tracked_lines;
        } else if ((v = match_key(line, "end="))) {
            if (!parse_count(v, record.end)) fail(texts::kBreakpointValueMismatch, line);
            ++tracked_lines;
        } else if ((v = match_key(line, "synced="))) {
            if (!parse_count(v, record.synced)) fail(texts::kBreakpointValueMismatch, line);
            ++tracked_lines;
        } else {
            fail(texts::kUnknownParameter, line);
        }
    }
    record.has_tracking_line = tracked_lines > 0;
    record.tracked = tracked_lines == 4 && record.from <= record.end && record.synced <= record.end;
    return RecordReading::good;
}

}  // namespace vorpane
