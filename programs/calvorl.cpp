// calvorl.cpp: the small-data calculator: configuration, then the 64-bit run; no table job.
#include "framework/settings.hpp"
#include "framework/small_primes.hpp"
#include "framework/startup.hpp"
#include "smalldata/calvorl.hpp"

int main(int argc, char** argv) {
    vorpane::start_up(argc, argv, "calvorl.exe");
    vorpane::percent_scale() = 100.0 / vorpane::kLargestPrime32;
    return vorpane::smalldata::run_small_data();
}
