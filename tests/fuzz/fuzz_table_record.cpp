// fuzz_table_record.cpp: the table job's break-point reader on arbitrary file contents: whatever it
// reads as good is a consistent resume point, and every value it took comes from a whole line of the
// file, never from a line the end of the file cut short.
#include <cstring>
#include <string_view>

#include "framework/record_text.hpp"
#include "framework/settings.hpp"
#include "tables/job_record.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

bool line_end(uint8_t c) { return c == '\n' || c == '\r' || c == 0xFF; }

// Whether `key` followed by at most `max_digits` digits and a line end occurs anywhere in the input
// with the value `want` (accumulated modulo 2^32, as the readers do).
bool backed_by_whole_line(const uint8_t* data, size_t size, const char* key, uint32_t want, size_t max_digits) {
    const size_t key_length = std::strlen(key);
    for (size_t at = 0; at + key_length <= size; ++at) {
        if (std::memcmp(data + at, key, key_length) != 0) continue;
        size_t k = at + key_length;
        uint32_t value = 0;
        size_t digits = 0;
        while (k < size && data[k] >= '0' && data[k] <= '9' && digits < max_digits) {
            value = value * 10u + static_cast<uint32_t>(data[k] - '0');
            ++k;
            ++digits;
        }
        if (digits > 0 && k < size && line_end(data[k]) && value == want) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpane;
    using tables::kFirstStart;
    fuzz::prepare_once();
    const tables::TableLayout& layout = tables::kFactorTable;
    settings() = Settings{};
    try {
        RecordText text(std::string_view(reinterpret_cast<const char*>(data), size));
        tables::JobRecord r;
        if (tables::read_job_record(text, layout, r) == RecordReading::damaged) return 0;
        // A consistent resume point: an odd head start in range, entries exactly when it moved on.
        if (r.start % 2 == 0 || r.start < kFirstStart || r.start >= kLargestPrime32) std::abort();
        if (r.written > layout.entries) std::abort();
        if ((r.written == 0) != (r.start == kFirstStart)) std::abort();
        // A number cut by the end of the file would resume at the wrong place or with a wrong count.
        if (r.start != kFirstStart && !backed_by_whole_line(data, size, "i=", r.start, 10)) std::abort();
        if (r.written != 0 && !backed_by_whole_line(data, size, "c=", r.written, 10)) std::abort();
        if (r.saved_time != 0 && !backed_by_whole_line(data, size, "t=", r.saved_time, 12)) std::abort();
    } catch (const fuzz::ProcessEnded& ended) {
        if (ended.status != 1) std::abort();  // every refusal ends with status 1
    }
    return 0;
}
