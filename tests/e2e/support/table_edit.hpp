// table_edit.hpp: what the end-to-end tests do to a copy of a real table file: read and change its
// entries in place (the length kept), find an entry by value, and write the digest line a table job
// would write for it, computed here from the definition of the digest (ZFS's Fletcher-4 over the
// file's 32-bit little-endian words) and nothing of the programs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vorpane::e2e {

uint32_t table_entry(const std::filesystem::path& table, uint64_t index);
void set_table_entry(const std::filesystem::path& table, uint64_t index, uint32_t value);

// The index of the first entry not below `value`, by binary search over the (ascending) file.
uint64_t table_index_of(const std::filesystem::path& table, uint32_t value);

// "FLETCHER4 (<name>) = " and the sums a, b, c, d as 16 lower-case hex digits each, with its "\n".
std::string table_digest_line(const std::filesystem::path& table, const std::string& name);

}  // namespace vorpane::e2e
