// divisor_table.cpp: the one table view shared by the driver, the worker and the record reader.
#include "standard/divisor_table.hpp"

namespace vorpane::standard {

DivisorTable& divisor_table() {
    static DivisorTable table;
    return table;
}

bool index_acceptable(uint32_t n) { return n < divisor_table().size; }

uint64_t index_square(uint32_t n) {
    const uint64_t p = divisor_table().entries[n];
    return p * p;
}

}  // namespace vorpane::standard
