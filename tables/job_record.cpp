// job_record.cpp: formatting, reading and checking the table job's break-point record.
#include "tables/job_record.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "framework/messages.hpp"
#include "framework/platform/file.hpp"
#include "framework/record_seal.hpp"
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

std::size_t format_job_record(const TableLayout& layout, const JobRecord& record, uint32_t synced, char* out,
                              std::size_t capacity) {
    char text[256];
    const int used =
        std::snprintf(text, sizeof text, "file=%s\ni=%u\nc=%u\nt=%u\nseq=%" PRIu64 "\nsynced=%u\n", layout.data_file,
                      record.start, record.written, record.saved_time, record.seq, synced);
    const std::size_t length = platform::to_crlf(std::string_view(text, static_cast<std::size_t>(used)), out, capacity);
    return seal_record(out, length, capacity);
}

RecordReading read_job_record(RecordText& text, const TableLayout& layout, JobRecord& record) {
    char line[kLineBuffer];
    bool whole = true;
    char count_line[kLineBuffer] = "";
    bool has_seq = false, has_synced = false;
    while (text.next_line(line, &whole)) {
        // The record is written whole with a line end after every line; a line cut short (by the end
        // of the file, or by zeros a crash left) belongs to a cut record, and its number may have lost
        // digits.
        if (!whole) return RecordReading::damaged;
        if (const char* value = match_key(line, "file=")) {
            if (std::strcmp(value, layout.data_file) != 0) {
                fail(vorpane::texts::kBreakpointNameMismatch, layout.data_file);
            }
        } else if (const char* start_text = match_key(line, "i=")) {
            const std::optional<uint32_t> start = parse_u32(start_text);
            // The head always starts at an odd number from 65535 on, below the last candidate.
            if (!start || *start % 2 == 0 || *start < kFirstStart || *start >= kLargestPrime32) {
                fail(vorpane::texts::kBreakpointValueMismatch, line);
            }
            record.start = *start;
        } else if (const char* count_text = match_key(line, "c=")) {
            const std::optional<uint32_t> count = parse_u32(count_text);
            if (!count || *count > layout.entries) fail(vorpane::texts::kBreakpointValueMismatch, line);
            record.written = *count;
            std::strcpy(count_line, line);
        } else if (const char* time_text = match_key(line, "t=")) {
            record.saved_time = parse_decimal(time_text, 12);
        } else if (const char* seq_text = match_key(line, "seq=")) {
            const std::optional<uint64_t> seq = parse_integer64(seq_text);
            const bool digits = std::strspn(seq_text, "0123456789") == std::strlen(seq_text);
            if (!seq || !digits) fail(vorpane::texts::kBreakpointValueMismatch, line);
            record.seq = *seq;
            has_seq = true;
        } else if (const char* synced_text = match_key(line, "synced=")) {
            const std::optional<uint32_t> synced = parse_u32(synced_text);
            if (!synced) fail(vorpane::texts::kBreakpointValueMismatch, line);
            record.synced = *synced;
            has_synced = true;
        } else {
            fail(vorpane::texts::kUnknownParameter, line);
        }
    }
    // Entries exist exactly when the head has moved past the first start. A record cut between its
    // "i=" and "c=" lines lacks the count; one that holds both and contradicts itself was written so.
    if ((record.written == 0) != (record.start == kFirstStart)) {
        if (count_line[0] == '\0') return RecordReading::damaged;
        fail(vorpane::texts::kBreakpointValueMismatch, count_line);
    }
    record.tracked = has_seq && has_synced && record.synced <= record.written;
    return RecordReading::good;
}

}  // namespace vorpane::tables
