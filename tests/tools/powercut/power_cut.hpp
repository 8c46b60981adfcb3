// power_cut.hpp: what a power failure leaves on the disk of the volume's pending changes, under the
// model a test chose, told as report lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/powercut/volume.hpp"

namespace powercut {

enum class CutMode { lose_all, lose_some };

const char* mode_name(CutMode mode);

// lose_all keeps nothing pending. lose_some keeps a random prefix of the namespace changes and, per
// file, each data change with probability 1/2 (see PendingData::replay_some); `seed` decides.
std::vector<std::string> cut_power(Volume& volume, CutMode mode, uint64_t seed);

}  // namespace powercut
