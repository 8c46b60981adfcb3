// options.cpp: the command line of vorpane-cores, and its CPU lists read and written as "cpus=" takes them.
#include "cores/options.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "framework/cpu_list.hpp"
#include "framework/platform/cpus.hpp"

namespace vorpane::cores {

namespace {
// Digits alone, at most `limit`; nothing for any other text.
std::optional<uint32_t> whole_number(std::string_view text, uint32_t limit) {
    // Unsigned from_chars takes no sign or spaces. The end check refuses trailing text such as
    // "30s", and a value too big for uint32_t comes back as an error.
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit) return std::nullopt;
    return value;
}

// Text and number options take a value; flags take none.
enum class Kind { text, number, flag };

struct OptionRule {
    std::string_view name;
    Kind kind;
};

// Any name not in this table is refused, so the table is the full set of options.
constexpr OptionRule kOptions[] = {
    {"-f", Kind::text},           {"--program", Kind::text},
    {"--cpus", Kind::text},       {"--seconds-per-core", Kind::number},
    {"--rounds", Kind::number},   {"--smt", Kind::flag},
    {"--keep-going", Kind::flag}, {"--all-at-once", Kind::flag},
};

// `bad_option` is given only when a value was bad. Otherwise `argument` alone is the unknown,
// repeated or incomplete argument.
ParsedCommandLine refused(std::string_view argument, std::string_view option = {}) {
    ParsedCommandLine parsed;
    parsed.request = Request::refused;
    parsed.bad_argument = argument;
    parsed.bad_option = option;
    return parsed;
}
}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string_view>& arguments) {
    ParsedCommandLine parsed;
    // Help and version count only as the sole argument. In "--help --rounds 2", "--help" is not in
    // kOptions and so is refused.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        parsed.request = Request::help;
        return parsed;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        parsed.request = Request::version;
        return parsed;
    }
    Options& o = parsed.options;
    std::vector<std::string_view> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view name = arguments[i];
        std::optional<std::string_view> value;
        // Only "--" names split at "=". "-f=x" is looked up whole, is not found and is refused.
        if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto rule =
            std::find_if(std::begin(kOptions), std::end(kOptions), [&](const OptionRule& s) { return s.name == name; });
        // `seen` holds names without their values, so "--rounds 2 --rounds=3" is refused as a
        // repeat.
        if (rule == std::end(kOptions) || std::find(seen.begin(), seen.end(), name) != seen.end())
            return refused(arguments[i]);
        seen.push_back(name);
        if (rule->kind == Kind::flag) {
            // A flag given a value, such as "--smt=1", is refused.
            if (value) return refused(arguments[i]);
            (name == "--smt" ? o.smt : name == "--keep-going" ? o.keep_going : o.all_at_once) = true;
            continue;
        }
        if (!value) {
            // The next argument is taken as the value whatever it looks like, so "--cpus --smt"
            // sets cpus to "--smt". Only an option at the very end goes without a value.
            if (i + 1 == arguments.size()) return refused(arguments[i]);
            value = arguments[++i];
        }
        if (name == "-f" || name == "--program" || name == "--cpus") {
            // An empty value such as "--cpus=" is refused, naming the option.
            if (value->empty()) return refused(*value, name);
            (name == "-f" ? o.config : name == "--program" ? o.program : o.cpus) = std::string(*value);
            continue;
        }
        const bool seconds = name == "--seconds-per-core";
        const auto number = whole_number(*value, seconds ? kMaxSecondsPerCore : kMaxRounds);
        // Each number has its own ceiling, and zero is refused for both options.
        if (!number || *number == 0) return refused(*value, name);
        (seconds ? o.seconds_per_core : o.rounds) = *number;
    }
    return parsed;
}

std::optional<std::vector<uint32_t>> parse_cpu_list(std::string_view text, const std::vector<uint32_t>& usable) {
    // The calculators' own reader of "cpus=", so that a list reads the same to both.
    static uint32_t listed[platform::kMaxCpus];
    const std::string terminated(text);
    // The highest CPU a list may name is kMaxCpus - 1, matching the header's limit.
    const CpuListParse parsed = ::vorpane::parse_cpu_list(terminated.c_str(), platform::kMaxCpus - 1, listed,
                                                          platform::kMaxCpus);
    // "all" gives back `usable` as the caller passed it, without sorting it here.
    if (parsed.reading == CpuListReading::all) return usable;
    if (parsed.reading != CpuListReading::listed) return std::nullopt;
    std::vector<uint32_t> cpus(listed, listed + parsed.count);
    // Sorted and deduplicated, so "8,0-3,2" gives 0,1,2,3,8.
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return cpus;
}

std::string cpu_list_text(const std::vector<uint32_t>& cpus) {
    // Room for 12 bytes per CPU plus 8, so three CPUs get 44 bytes. The string is then cut at its
    // first NUL.
    std::string text(cpus.size() * 12 + 8, '\0');
    format_cpu_list(cpus.data(), static_cast<uint32_t>(cpus.size()), text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace vorpane::cores
