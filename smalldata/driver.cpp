// driver.cpp: the small-data run: small primes, range, resume, announcement, result file, threads.
#include <tuple>

#include "framework/run.hpp"
#include "framework/small_primes.hpp"
#include "smalldata/calvorl.hpp"
#include "smalldata/profile.hpp"
#include "smalldata/worker.hpp"

namespace vorpane::smalldata {

int run_small_data() {
    std::ignore = small_primes();  // built before any thread starts
    prepare_range(kSmallDataProfile);
    resume_or_create();
    say(Route::print, kSmallDataProfile.announcement);
    open_results();
    run_workers(worker_thread);
    return finish_run();
}

}  // namespace vorpane::smalldata
