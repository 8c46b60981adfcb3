// turn_config.hpp: the folder and configuration of each turn. A turn runs in a folder of its own under
// "cores/", named by the CPUs it runs on (or, for all cores at once, by their count), because a break
// point holds the worker count and a resumed run must find its own; the configuration is the user's,
// its CPUs and threads replaced by the turn's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorpane::cores {

inline constexpr const char* kTurnsFolder = "cores";
inline constexpr const char* kTurnConfig = "cores.ini";
inline constexpr const char* kTableFolder = "table";  // under kTurnsFolder: where a missing table is built

// The program's own interval: the 2^32 numbers just below 2^64 (the default test's 4096 are the
// first it reaches). Every prime there is divided by the whole table, the longest work a candidate
// asks of a core, and the stretch holds about 10^8 primes, so no turn reaches its end: each round
// goes on where the last one stopped instead of repeating the same primes. Single mode (group=1).
inline constexpr uint64_t kOwnMinimal = 18446744069414584320ull;  // 2^64 - 2^32
inline constexpr uint64_t kOwnMaximum = 18446744073709551615ull;  // 2^64 - 1

// "cpu3", "cpu0+4" (a core's SMT siblings), or "all-8" for the run of all cores at once.
std::string turn_folder_name(const std::vector<uint32_t>& cpus, bool all_at_once);

// The lines of a configuration file's text without their line ends, as the calculators read them, less
// those that set threads= or cpus=.
std::vector<std::string> kept_config_lines(std::string_view config_text);

// The lines of the program's own configuration.
std::vector<std::string> own_config_lines();

// A turn's configuration file text: the kept lines, then cpus= with the turn's CPUs.
std::string turn_config_text(const std::vector<std::string>& kept, const std::vector<uint32_t>& cpus);

}  // namespace vorpane::cores
