// local_time.cpp: localtime_s, the C run-time's thread-safe conversion.
#include "framework/platform/local_time.hpp"

#include <time.h>

namespace vorpane::platform {

std::tm local_time(std::time_t when) {
    std::tm local{};
    if (localtime_s(&local, &when) != 0) local = std::tm{};
    return local;
}

}  // namespace vorpane::platform
