// local_time.hpp: the calendar time of the machine's time zone, safe to call from any thread.
#pragma once

#include <ctime>

namespace vorpane::platform {

// `when` broken down in local time; all zero when the system cannot convert it.
std::tm local_time(std::time_t when);

}  // namespace vorpane::platform
