// config.hpp: the configuration reader: key=value lines into the settings, with the hidden message.
#pragma once

namespace vorpane {

// Reads the configuration file named in the settings into the settings and prints the banner.
// Every error is logged and printed and ends the process with status 1.
void read_configuration();

// The hidden message pair, unscrambled into static buffers (shown for group 238504).
struct HiddenTexts {
    const char* chinese;
    const char* english;
};
HiddenTexts hidden_message();

}  // namespace vorpane
