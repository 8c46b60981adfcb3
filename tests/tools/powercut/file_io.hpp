// file_io.hpp: the few whole-range file operations the simulator repeats: anonymous scratch files in
// the work folder, writes and copies that finish their whole range despite short transfers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace powercut {

// A new empty read-write file in directory `dir_fd` that has no name, so that a killed daemon leaves
// nothing behind; -1 with errno set on failure.
int make_scratch_file(int dir_fd);

// pwrite of the whole range; false with errno set on failure.
bool write_all_at(int fd, const void* data, size_t length, uint64_t offset);

// Copies `length` bytes from `in_fd` at `in_offset` to `out_fd` at `out_offset`, fewer when the
// source ends first; returns the bytes copied, or -1 with errno set.
int64_t copy_range(int in_fd, uint64_t in_offset, int out_fd, uint64_t out_offset, uint64_t length);

// Size of an open file; -1 with errno set.
int64_t file_size(int fd);

}  // namespace powercut
