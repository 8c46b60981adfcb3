// local_time.cpp: localtime_r, which unlike localtime shares no buffer between threads.
#include "framework/platform/local_time.hpp"

#include <time.h>

namespace vorpane::platform {

std::tm local_time(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

}  // namespace vorpane::platform
