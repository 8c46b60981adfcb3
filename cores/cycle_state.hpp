// cycle_state.hpp: "cores.state", vorpane-cores' own record of a cycle in the working folder: which
// round and turn it is in, how long that turn has run, and the runs and errors of every CPU so far. It
// is replaced durably after every turn, every computation error and every few seconds of a turn, so a
// cut-off loses at most those seconds and never an error, and a restart goes on from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpane::cores {

inline constexpr const char* kStateFile = "cores.state";

struct CpuTally {
    uint32_t cpu = 0;
    uint64_t milliseconds = 0;  // under test, in all turns so far
    uint32_t runs = 0;          // calculator runs started on it
    uint32_t errors = 0;        // computation errors its messages named

    bool operator==(const CpuTally&) const = default;
};

struct CycleState {
    // The options and CPUs the cycle was planned with; a state of another plan is not resumed.
    std::string plan;
    uint32_t round = 0;  // from 0
    uint32_t turn = 0;   // from 0, within the round
    uint64_t turn_milliseconds = 0;
    bool complete = false;          // every round done: the next start begins a new cycle
    std::vector<CpuTally> tallies;  // every CPU of the plan, in the plan's order

    bool operator==(const CycleState&) const = default;
};

// The record's text, with "\n" line ends.
std::string state_text(const CycleState& state);

// The record in `text`; nothing when it is not one whole record.
std::optional<CycleState> parse_state(std::string_view text);

enum class StateFile { missing, damaged, read };

// Reads the record at `path`.
StateFile read_state(const std::string& path, CycleState& state);

// Replaces the record at `path` so that a power failure leaves the old one or the new one whole.
[[nodiscard]] bool write_state(const std::string& path, const CycleState& state);

}  // namespace vorpane::cores
