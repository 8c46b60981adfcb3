// divisor_table.cpp: the one table view shared by the driver, the worker and the record reader.
#include "standard/divisor_table.hpp"

#include <algorithm>

namespace vorpane::standard {

DivisorTable& divisor_table() {
    static DivisorTable table;
    return table;
}

bool table_holds(unsigned, uint32_t p) {
    const DivisorTable& table = divisor_table();
    return std::binary_search(table.entries, table.entries + table.size, p);
}

bool index_acceptable(uint32_t n) { return n < divisor_table().size; }

uint64_t index_square(uint32_t n) {
    const uint64_t p = divisor_table().entries[n];
    return p * p;
}

}  // namespace vorpane::standard
