// check_sieve_v4.cpp: the check sieve's loops built for x86-64-v4 (AVX-512); run only on a CPU
// that has it (check_sieve.cpp).
#include "tables/check_sieve_layers.hpp"

namespace vorpane::tables {

SieveLayers sieve_layers_v4() {
    return these_layers();
}

}  // namespace vorpane::tables
