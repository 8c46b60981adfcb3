// fuzz_config.cpp: the configuration reader on arbitrary file contents.
#include "framework/config.hpp"
#include "framework/settings.hpp"
#include "tests/fuzz/fuzz_support.hpp"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorpane;
    fuzz::prepare_once();
    fuzz::write_input("fuzz.ini", data, size);
    settings() = Settings{};
    std::strcpy(settings().config_name, "fuzz.ini");
    try {
        read_configuration();
    } catch (const fuzz::ProcessEnded& ended) {
        if (ended.status != 1) std::abort();  // every error ends with status 1
    }
    // Whatever was read, the settings stay within their documented ranges.
    const Settings& s = settings();
    if (s.threads != 1 && s.threads != 2 && s.threads != 4 && s.threads != 0 && s.threads != 3) std::abort();
    return 0;
}
