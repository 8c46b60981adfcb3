// check_sieve_v3.cpp: the check sieve's loops built for x86-64-v3 (AVX2, the machines of the last
// decade); run only on a CPU that has it (check_sieve.cpp).
#include "tables/check_sieve_layers.hpp"

namespace vorpane::tables {

SieveLayers sieve_layers_v3() {
    return these_layers();
}

}  // namespace vorpane::tables
