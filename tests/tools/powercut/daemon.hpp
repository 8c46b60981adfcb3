// daemon.hpp: one mount's state as the FUSE handlers share it: the volume, the op count, and what the
// power cut left to report.
#pragma once

#define FUSE_USE_VERSION 31
#include <fuse_lowlevel.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/powercut/options.hpp"
#include "tests/tools/powercut/volume.hpp"

namespace powercut {

struct Daemon {
    Daemon(const Options& chosen)
        : options(chosen), volume(chosen.disk, chosen.work, chosen.mode == CutMode::lose_some) {}

    Options options;
    Volume volume;
    fuse_session* session = nullptr;
    uint64_t ops = 0;  // mutating requests since the mount, the cut one included
    bool cut_done = false;
    std::vector<std::string> cut_lines;  // the report's account of the cut
};

// The low-level handlers, every one of them serving `Daemon` given as the session's user data.
const fuse_lowlevel_ops& request_handlers();

}  // namespace powercut
