// options.cpp: the command line of vorpane-cores and the CPU list reader.
#include "cores/options.hpp"

#include <algorithm>
#include <charconv>

#include "framework/platform/cpus.hpp"

namespace vorpane::cores {

namespace {
// Digits alone, at most `limit`; nothing for any other text.
std::optional<uint32_t> whole_number(std::string_view text, uint32_t limit) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > limit) return std::nullopt;
    return value;
}

enum class Kind { text, number, flag };

struct OptionSpec {
    std::string_view name;
    Kind kind;
};

constexpr OptionSpec kOptions[] = {
    {"-f", Kind::text},           {"--program", Kind::text},
    {"--cpus", Kind::text},       {"--seconds-per-core", Kind::number},
    {"--rounds", Kind::number},   {"--smt", Kind::flag},
    {"--keep-going", Kind::flag}, {"--all-at-once", Kind::flag},
};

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
        if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string_view::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const auto spec =
            std::find_if(std::begin(kOptions), std::end(kOptions), [&](const OptionSpec& s) { return s.name == name; });
        if (spec == std::end(kOptions) || std::find(seen.begin(), seen.end(), name) != seen.end())
            return refused(arguments[i]);
        seen.push_back(name);
        if (spec->kind == Kind::flag) {
            if (value) return refused(arguments[i]);
            (name == "--smt" ? o.smt : name == "--keep-going" ? o.keep_going : o.all_at_once) = true;
            continue;
        }
        if (!value) {
            if (i + 1 == arguments.size()) return refused(arguments[i]);
            value = arguments[++i];
        }
        if (name == "-f" || name == "--program" || name == "--cpus") {
            if (value->empty()) return refused(*value, name);
            (name == "-f" ? o.config : name == "--program" ? o.program : o.cpus) = std::string(*value);
            continue;
        }
        const bool seconds = name == "--seconds-per-core";
        const auto number = whole_number(*value, seconds ? kMaxSecondsPerCore : kMaxRounds);
        if (!number || *number == 0) return refused(*value, name);
        (seconds ? o.seconds_per_core : o.rounds) = *number;
    }
    return parsed;
}

std::optional<std::vector<uint32_t>> parse_cpu_list(std::string_view text, const std::vector<uint32_t>& usable) {
    if (text == "all") return usable;
    std::vector<uint32_t> cpus;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = whole_number(item.substr(0, dash), platform::kMaxCpus - 1);
        const auto last =
            dash == std::string_view::npos ? first : whole_number(item.substr(dash + 1), platform::kMaxCpus - 1);
        if (!first || !last || *last < *first) return std::nullopt;
        for (uint32_t cpu = *first; cpu <= *last; ++cpu) cpus.push_back(cpu);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    std::sort(cpus.begin(), cpus.end());
    cpus.erase(std::unique(cpus.begin(), cpus.end()), cpus.end());
    return cpus;
}

std::string cpu_list_text(const std::vector<uint32_t>& cpus) {
    std::string text;
    for (std::size_t i = 0; i < cpus.size();) {
        std::size_t j = i;
        while (j + 1 < cpus.size() && cpus[j + 1] == cpus[j] + 1) ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(cpus[i]);
        // Two in a row read as well listed as ranged; three or more make a range.
        if (j == i + 1) text += ',' + std::to_string(cpus[j]);
        if (j > i + 1) text += '-' + std::to_string(cpus[j]);
        i = j + 1;
    }
    return text;
}

}  // namespace vorpane::cores
