// startup.cpp: command line and configuration, the first steps of every calculator.
#include "framework/startup.hpp"

#include <cstring>

#include "framework/banner.hpp"
#include "framework/config.hpp"
#include "framework/messages.hpp"
#include "framework/settings.hpp"
#include "framework/texts.hpp"

namespace vorpane {

void start_up(int argc, char** argv, const char* program_name) {
    Settings& s = settings();
    s = Settings{};
    if (argc != 3 || std::strncmp(argv[1], "-f", 2) != 0) {
        print_banner();
        print_usage(program_name);
        end_process(1);
    }
    if (std::strlen(argv[2]) >= kConfigNameCapacity) {
        print_banner();
        fail(texts::kCommandTooLong);
    }
    std::strcpy(s.config_name, argv[2]);
    read_configuration();
}

}  // namespace vorpane
