// result_tail.cpp: one pass over the result file's lines from a given byte on. A power failure leaves
// zeros where writes never reached the disk and a prefix of the last line it cut; both are told
// apart from whole lines here, the only place that reads the result file.
#include "framework/result_tail.hpp"

#include <cstring>
#include <string_view>
#include <tuple>

namespace vorpane {

namespace {
enum class LineKind {
    prime,    // a whole prime line
    other,    // a run header, a line written by hand: left as it is
    empty,    // the empty line before a run header
    blanked,  // damage blanked by an earlier start
    damaged,  // holds a zero byte, or is cut short by the end of the file
};

struct Line {
    uint64_t begin;
    uint64_t text_end;  // before its CR, if any
    uint64_t end;       // after its line end
    LineKind kind;
    PrimeLineFields prime;
};

// Calls `visit(line)` for each line of the file from `from` up to `until` (or its end); the last one
// may be cut by the end of the file. Returns false on a read error.
template <class Visit>
bool for_each_line(platform::File& file, uint64_t from, uint64_t until, Visit visit) {
    constexpr std::size_t kChunk = 65536;
    constexpr std::size_t kKept = 256;  // a suite line is shorter; a longer one is someone else's
    static char chunk[kChunk];          // one scan at a time, on the main thread before the workers
    char text[kKept];
    std::size_t kept = 0;
    bool zero = false, blank = true;
    char last = '\0';  // the line's last byte before its LF
    uint64_t begin = from;
    uint64_t at = from;
    const auto finish_line = [&](uint64_t end, bool terminated) {
        std::size_t length = kept < kKept ? kept : kKept;
        uint64_t text_end = end - (terminated ? 1 : 0);
        if (kept > 0 && last == '\r') {
            if (kept <= kKept) --length;
            --text_end;
        }
        const std::string_view view(text, length);
        Line line{begin, text_end, end, LineKind::other, {}};
        if (zero) {
            line.kind = LineKind::damaged;
        } else if (length == 0 && kept <= 1) {
            line.kind = terminated ? LineKind::empty : LineKind::damaged;
        } else if (blank) {
            line.kind = LineKind::blanked;
        } else if (!terminated) {
            line.kind = starts_a_result_line(view) ? LineKind::damaged : LineKind::other;
        } else if (kept <= kKept) {
            if (const auto fields = parse_prime_line(view)) {
                line.kind = LineKind::prime;
                line.prime = *fields;
            }
        }
        visit(line);
        begin = end;
        kept = 0;
        zero = false;
        blank = true;
        last = '\0';
    };
    for (;;) {
        std::size_t want = kChunk;
        if (until != UINT64_MAX && until - at < want) want = static_cast<std::size_t>(until - at);
        if (want == 0) break;
        if (!file.seek(static_cast<int64_t>(at))) return false;
        const std::size_t got = file.read(chunk, want);
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                finish_line(at + i + 1, true);
                continue;
            }
            if (c == '\0') zero = true;
            if (c != ' ' && c != '\r') blank = false;
            if (kept < kKept) text[kept] = c;
            ++kept;
            last = c;
        }
        at += got;
    }
    if (at > begin) finish_line(at, false);
    return true;
}
}  // namespace

bool holds_whole_lines(platform::File& results, uint64_t from, uint64_t end) {
    const int64_t size = results.size();
    if (size < 0 || static_cast<uint64_t>(size) < end) return false;
    if (end <= from) return true;
    bool whole = true;
    uint64_t last_end = from;
    const bool read = for_each_line(results, from, end, [&](const Line& line) {
        if (line.kind == LineKind::damaged || line.kind == LineKind::blanked) whole = false;
        last_end = line.end;
    });
    return read && whole && last_end == end;
}

ResultTail scan_tail(platform::File& results, uint64_t from) {
    ResultTail tail;
    const int64_t size = results.size();
    tail.size = size > 0 ? static_cast<uint64_t>(size) : 0;
    tail.keep = tail.size;
    if (tail.size <= from) return tail;
    std::vector<ByteSpan> damaged;
    uint64_t good_end = from;  // after the last line that stays whatever follows it
    std::ignore = for_each_line(results, from, UINT64_MAX, [&](const Line& line) {
        switch (line.kind) {
            case LineKind::prime:
                tail.listed.push_back(line.prime);
                good_end = line.end;
                break;
            case LineKind::other: good_end = line.end; break;
            case LineKind::damaged: damaged.push_back({line.begin, line.text_end}); break;
            case LineKind::empty:
            case LineKind::blanked: break;
        }
    });
    // Damage with nothing whole after it is cut off, together with empty and blanked lines there: no
    // run leaves an empty line at the end of the file (a run header follows it in the same write).
    tail.keep = good_end;
    tail.damaged_bytes = tail.size - good_end;
    for (const ByteSpan& span : damaged) {
        if (span.end <= good_end) {
            tail.to_blank.push_back(span);
            tail.damaged_bytes += span.end - span.begin;
        }
    }
    return tail;
}

bool repair_tail(platform::File& results, const ResultTail& tail) {
    char blanks[4096];
    std::memset(blanks, ' ', sizeof blanks);
    for (const ByteSpan& span : tail.to_blank) {
        for (uint64_t at = span.begin; at < span.end;) {
            const uint64_t take = span.end - at < sizeof blanks ? span.end - at : sizeof blanks;
            if (!results.write_at(static_cast<int64_t>(at), blanks, static_cast<std::size_t>(take))) return false;
            at += take;
        }
        // A line end whose CR was lost with the line (zeros up to its LF) gets it back: every line of
        // the file ends with CR LF, the blanked ones too.
        char after = '\0';
        if (span.end > span.begin && results.read_at(static_cast<int64_t>(span.end), &after, 1) && after == '\n' &&
            !results.write_at(static_cast<int64_t>(span.end - 1), "\r", 1)) {
            return false;
        }
    }
    return tail.keep >= tail.size || results.truncate_at(static_cast<int64_t>(tail.keep));
}

}  // namespace vorpane
