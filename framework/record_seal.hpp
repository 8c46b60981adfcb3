// record_seal.hpp: the last line of every break-point record the calculators write, "crc=" and eight
// hex digits: the CRC-32 of the record's bytes before it, as they lie on disk. A record cut short,
// zero-filled or mixed from two writes fails it, so a reader tells a damaged record from one that the
// settings no longer fit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpane {

// CRC-32 (the polynomial of zip and PNG), continued from `crc`.
uint32_t crc32(const void* data, std::size_t size, uint32_t crc = 0);

// Bytes of the seal line, "crc=xxxxxxxx\r\n".
inline constexpr std::size_t kSealBytes = 14;

// Appends the seal line to the on-disk bytes of a record; returns the new length, or 0 when
// `capacity` has no room for it.
std::size_t seal_record(char* bytes, std::size_t length, std::size_t capacity);

enum class SealState {
    none,    // no seal line: a record written by hand or by an earlier version
    sealed,  // the seal matches the bytes before it
    broken,  // a seal line that does not match: the record is damaged
};

struct Seal {
    SealState state;
    std::size_t record_bytes;  // sealed: the bytes the seal covers; else the whole content
};

// Looks for the first line that begins with "crc=" and checks it against the bytes before it. What
// follows a matching seal is not part of the record (the rest of a longer record it was written over).
Seal check_seal(const char* bytes, std::size_t size);

}  // namespace vorpane
