// manifest.hpp: "manifest.txt", what vorpane-split made: the calculator, the whole range and every
// job with its bounds and the CRC-32 of its job.ini as written. The merge takes the jobs from it, not
// from the folders it finds, so a job that is gone, a copy of one or a job.ini changed later is seen.
// The split writes it last: a folder without it holds no finished split.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorpane::split {

inline constexpr const char* kManifestFile = "manifest.txt";

struct ManifestJob {
    std::string name;  // "job-0001"
    uint64_t low;
    uint64_t high;  // inclusive
    uint32_t config_crc;
};

struct Manifest {
    std::string calculator;  // "calvor"
    uint64_t low = 0;
    uint64_t high = 0;
    std::vector<ManifestJob> jobs;  // ascending, each starting right after the one before
};

// The file's text, with "\n" line ends (written in text mode).
std::string manifest_text(const Manifest& manifest);

struct ManifestReading {
    std::optional<Manifest> manifest;
    bool missing = false;       // no file of that name, or one that is not a manifest at all
    unsigned damaged_line = 0;  // else: the first line that does not read (1-based; past the end: cut short)
};

// Reads and checks a manifest: a known calculator, jobs that cover its range without a gap or an
// overlap, names as the split gives them.
ManifestReading read_manifest(const std::filesystem::path& path);

// The CRC-32 of a file's bytes; nothing when it does not open.
std::optional<uint32_t> file_crc(const std::filesystem::path& path);

}  // namespace vorpane::split
