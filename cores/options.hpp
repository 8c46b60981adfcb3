// options.hpp: vorpane-cores' command line and the CPU lists it takes ("0-3,8" or "all"), read without
// side effects so that tests can hold every form to what it means.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpane::cores {

// Bounds that keep a turn's milliseconds and a cycle's rounds far inside their counters.
inline constexpr uint32_t kMaxSecondsPerCore = 10000000;  // 115 days
inline constexpr uint32_t kMaxRounds = 1000000;
inline constexpr uint32_t kDefaultSecondsPerCore = 60;

struct Options {
    std::string program = "calvor";
    std::string config;  // empty: the program's own interval
    std::string cpus = "all";
    uint32_t seconds_per_core = kDefaultSecondsPerCore;
    uint32_t rounds = 1;
    bool smt = false;
    bool keep_going = false;
    bool all_at_once = false;

    bool operator==(const Options&) const = default;
};

enum class Request { run, help, version, refused };

struct ParsedCommandLine {
    Request request = Request::run;
    Options options;
    // Refused: the argument at fault, and the option it belongs to when its value was bad.
    std::string bad_argument;
    std::string bad_option;
};

// The arguments after the program name. Options may come in any order, each at most once; a value
// follows its option as the next argument or after "=" ("--rounds 3", "--rounds=3").
ParsedCommandLine parse_command_line(const std::vector<std::string_view>& arguments);

// The CPUs of a list such as "0-3,8", ascending and each once, or every usable CPU for "all". Nothing
// for a list that does not read (an empty item, a range that runs backwards, a number from
// platform::kMaxCpus on). Whether each CPU is usable is the caller's question.
std::optional<std::vector<uint32_t>> parse_cpu_list(std::string_view text, const std::vector<uint32_t>& usable);

// "0,4-7": a list of ascending CPUs written the way the calculators' cpus= key reads it.
std::string cpu_list_text(const std::vector<uint32_t>& cpus);

}  // namespace vorpane::cores
