// job_record.cpp: reading and checking the table job's break-point record.
#include "tables/job_record.hpp"

#include <cstring>
#include <optional>

#include "framework/messages.hpp"
#include "framework/text_parsers.hpp"
#include "framework/texts.hpp"

namespace vorpane::tables {

namespace {
// Strict digits, so that a number too large for 32 bits cannot wrap into range.
std::optional<uint32_t> parse_u32(const char* text) {
    uint64_t value = 0;
    size_t digits = 0;
    for (; text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        if (digits == 10) return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(text[digits] - '0');
    }
    if (digits == 0 || text[digits] != '\0' || value > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(value);
}
}  // namespace

JobRecord read_job_record(BreakpointFile& file, const TableLayout& layout) {
    JobRecord record;
    char line[kLineBuffer];
    char start_line[kLineBuffer] = "";
    char count_line[kLineBuffer] = "";
    bool whole = true;
    while (file.next_line(line, &whole)) {
        // The record is written whole with a line end after every line; a line cut short (by the end
        // of the file, or by zeros a crash left) belongs to a cut record, and its number may have lost
        // digits.
        if (!whole) fail(texts::kBreakpointValueMismatch, line);
        if (const char* value = match_key(line, "file=")) {
            if (std::strcmp(value, layout.data_file) != 0) {
                fail(texts::kBreakpointNameMismatch, layout.data_file);
            }
        } else if (const char* start_text = match_key(line, "i=")) {
            const std::optional<uint32_t> start = parse_u32(start_text);
            // The head always starts at an odd number from 65535 on, below the last candidate.
            if (!start || *start % 2 == 0 || *start < kFirstStart || *start >= kLargestPrime32) {
                fail(texts::kBreakpointValueMismatch, line);
            }
            record.start = *start;
            std::strcpy(start_line, line);
        } else if (const char* count_text = match_key(line, "c=")) {
            const std::optional<uint32_t> count = parse_u32(count_text);
            if (!count || *count > layout.entries) fail(texts::kBreakpointValueMismatch, line);
            record.written = *count;
            std::strcpy(count_line, line);
        } else if (const char* time_text = match_key(line, "t=")) {
            record.saved_time = parse_decimal(time_text, 12);
        } else {
            fail(texts::kUnknownParameter, line);
        }
    }
    // Entries exist exactly when the head has moved past the first start.
    if ((record.written == 0) != (record.start == kFirstStart)) {
        fail(texts::kBreakpointValueMismatch, count_line[0] != '\0' ? count_line : start_line);
    }
    return record;
}

}  // namespace vorpane::tables
