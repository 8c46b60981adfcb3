// cycle_state.cpp: the state record is "key=value" lines between a first line that names it and
// "end", like a split's job record, so a record cut short never reads as a whole one.
#include "cores/cycle_state.hpp"

#include <cinttypes>
#include <cstdio>

#include "framework/platform/file.hpp"
#include "split/job_report.hpp"
#include "split/key_value_lines.hpp"

namespace vorpane::cores {

namespace {
// parse_state compares the first line with this exact text, so a record with any other first line
// or format number reads as damaged rather than being guessed at.
constexpr std::string_view kFirstLine = "vorpane cores state 1";

// Sets `value` only when `line` carries `key` with a number of type T, and otherwise leaves it as
// it was; the result says which case happened.
template <typename T>
bool read_value(std::string_view line, std::string_view key, T& value) {
    const auto number = split::number_of<T>(line, key);
    if (number) value = *number;
    return number.has_value();
}

// "cpu=3 ms=60000 runs=2 errors=1"
std::optional<CpuTally> parse_tally(std::string_view line) {
    // The line is cut at single spaces into exactly four fields. A fifth field leaves `line`
    // non-empty, and a missing field stays empty, so either case refuses the tally. A double space
    // also makes an empty field, which is refused. For "cpu=3 ms=60000 runs=2 errors=1" the tally
    // is cpu 3, 60000 ms, 2 runs and 1 error.
    std::string_view fields[4];
    for (auto& field : fields) {
        const std::size_t space = line.find(' ');
        field = line.substr(0, space);
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    CpuTally t;
    if (!line.empty() || !read_value(fields[0], "cpu", t.cpu) || !read_value(fields[1], "ms", t.milliseconds) ||
        !read_value(fields[2], "runs", t.runs) || !read_value(fields[3], "errors", t.errors)) {
        return std::nullopt;
    }
    return t;
}
}  // namespace

// parse_state reads the lines after the first by position (plan, round, turn, turn_ms, complete,
// then tallies up to "end"), so this order must stay in step with it.
std::string state_text(const CycleState& s) {
    std::string text(kFirstLine);
    text += "\n# Written by vorpane-cores as it goes; a restart in this folder goes on from here.\n";
    text += "plan=" + s.plan + "\nround=" + std::to_string(s.round) + "\nturn=" + std::to_string(s.turn) +
            "\nturn_ms=" + std::to_string(s.turn_milliseconds) + "\ncomplete=" + (s.complete ? "1" : "0") + "\n";
    for (const CpuTally& t : s.tallies) {
        // The widest possible line is four keys, 20 digits for ms and 10 for each other number,
        // about 72 bytes, so 128 never truncates.
        char line[128];
        std::snprintf(line, sizeof line, "cpu=%" PRIu32 " ms=%" PRIu64 " runs=%" PRIu32 " errors=%" PRIu32 "\n", t.cpu,
                      t.milliseconds, t.runs, t.errors);
        text += line;
    }
    return text + "end\n";
}

std::optional<CycleState> parse_state(std::string_view text) {
    std::vector<std::string_view> lines = split::split_lines(text);
    // Comment lines are dropped before positions are counted, so the "#" line that state_text
    // writes does not shift the keys.
    std::erase_if(lines, [](std::string_view line) { return !line.empty() && line[0] == '#'; });
    // Seven lines are the first line, five keys and "end", so a plan with no tallies is still
    // whole. A file cut short before "end" fails here.
    if (lines.size() < 7 || lines.front() != kFirstLine || lines.back() != "end") return std::nullopt;
    CycleState s;
    const auto plan = split::value_of(lines[1], "plan");
    // Only 0 or 1 pass. A value such as "complete=5" is refused instead of being read as true.
    uint32_t complete = 2;
    if (!plan || !read_value(lines[2], "round", s.round) || !read_value(lines[3], "turn", s.turn) ||
        !read_value(lines[4], "turn_ms", s.turn_milliseconds) || !read_value(lines[5], "complete", complete) ||
        complete > 1) {
        return std::nullopt;
    }
    s.plan = *plan;
    s.complete = complete == 1;
    // Each line between the keys and "end" must be a tally, and one bad line refuses the whole
    // record.
    for (std::size_t i = 6; i + 1 < lines.size(); ++i) {
        const auto tally = parse_tally(lines[i]);
        if (!tally) return std::nullopt;
        s.tallies.push_back(*tally);
    }
    return s;
}

// `state` is overwritten only when the result is read. When the file is missing or damaged, the
// caller's state stays as it was.
StateFile read_state(const std::string& path, CycleState& state) {
    if (!platform::file_opens(path.c_str())) return StateFile::missing;
    const auto parsed = parse_state(split::read_whole(path));
    if (!parsed) return StateFile::damaged;
    state = *parsed;
    return StateFile::read;
}

bool write_state(const std::string& path, const CycleState& state) {
    return platform::replace_file_durably(path.c_str(), state_text(state));
}

}  // namespace vorpane::cores
