// portable.hpp: the reference kernels under their own names, for the variants that hand them the
// rare blocks where a divisor divides, and for tests that compare against them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorpane::kernel::portable {

size_t first_divisor(uint64_t c, const uint32_t* table, size_t from, size_t to);
uint32_t divide_group(uint64_t* slots, uint32_t count, const uint32_t* table, size_t from, size_t to);
uint32_t first_odd_divisor(uint64_t c, uint32_t from, uint32_t to);
uint32_t divide_group_odd(uint64_t* slots, uint32_t count, uint32_t from, uint32_t to);

}  // namespace vorpane::kernel::portable
