// table_edit.cpp: positioned reads and writes of table entries, and the digest by its definition.
#include "tests/e2e/support/table_edit.hpp"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <vector>

namespace vorpane::e2e {

// Entry `index` is the 4 bytes at offset index*4. A read past the end leaves the value at 0.
uint32_t table_entry(const std::filesystem::path& table, uint64_t index) {
    std::ifstream in(table, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(index * 4));
    uint32_t value = 0;
    in.read(reinterpret_cast<char*>(&value), 4);  // little-endian, as this machine
    return value;
}

// Overwrites the 4 bytes at index*4. Opening with in|out keeps the rest of the file and its
// length, with no truncation.
void set_table_entry(const std::filesystem::path& table, uint64_t index, uint32_t value) {
    std::fstream out(table, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(index * 4));
    out.write(reinterpret_cast<const char*>(&value), 4);
}

uint64_t table_index_of(const std::filesystem::path& table, uint32_t value) {
    // Searches entries [0, size/4), ignoring any partial last word. For entries 3,5,7: value 5
    // gives 1, value 6 gives 2, and value 9 gives 3, the count of entries.
    uint64_t low = 0, high = std::filesystem::file_size(table) / 4;
    while (low < high) {
        const uint64_t middle = (low + high) / 2;
        if (table_entry(table, middle) < value) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::string table_digest_line(const std::filesystem::path& table, const std::string& name) {
    std::ifstream in(table, std::ios::binary);
    // Reads in chunks of 2^20 words (4 MiB). A trailing partial word is dropped by gcount()/4, and
    // the sums wrap modulo 2^64.
    std::vector<uint32_t> words(1 << 20);
    uint64_t a = 0, b = 0, c = 0, d = 0;
    while (in) {
        in.read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
        const auto got = static_cast<size_t>(in.gcount() / 4);
        for (size_t i = 0; i < got; ++i) {
            a += words[i];
            b += a;
            c += b;
            d += c;
        }
    }
    char sums[4 * 16 + 1];
    // Each sum is zero-padded to 16 hex digits, which fills the 65-byte buffer exactly, terminator
    // included.
    std::snprintf(sums, sizeof sums, "%016" PRIx64 "%016" PRIx64 "%016" PRIx64 "%016" PRIx64, a, b, c, d);
    return "FLETCHER4 (" + name + ") = " + sums + "\n";
}

}  // namespace vorpane::e2e
