// config.cpp: the configuration reader. Keys are tested in a fixed order; a line is read only while
// at least 4 bytes remain, which keeps a trailing line end from being read as a line.
#include "framework/config.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "framework/banner.hpp"
#include "framework/cpu_list.hpp"
#include "framework/messages.hpp"
#include "framework/platform/cpus.hpp"
#include "framework/platform/file.hpp"
#include "framework/settings.hpp"
#include "framework/text_parsers.hpp"
#include "framework/texts.hpp"

namespace vorpane {

namespace {
constexpr uint32_t kHiddenGroup = 238504;

// What the file said beyond the settings themselves, for the checks after its last line.
struct Reading {
    bool threads_given = false;  // a "threads=" line, which "cpus=" overrides
    bool cpus_given = false;
    bool all_cpus = false;  // "cpus=all"
};
Reading g_reading;

// Byte i (from 1) of a text is stored as the complement of (byte XOR i), so the texts do not stand
// in the program as they read.
template <std::size_t N>
constexpr std::array<unsigned char, N> scramble(const char (&text)[N]) {
    std::array<unsigned char, N> stored{};
    for (std::size_t i = 0; i < N; ++i) {
        stored[i] = static_cast<unsigned char>(~(static_cast<unsigned char>(text[i]) ^ ((i + 1) & 0xFF)));
    }
    return stored;
}

constexpr auto kHiddenChinese = scramble("你找到了沃潘的秘密：每一个质数都经过逐一试除的证明。");
constexpr auto kHiddenEnglish = scramble("You found Vorpane's secret: every prime here was proven by trial division.");

template <std::size_t N>
void unscramble(const std::array<unsigned char, N>& stored, char* out) {
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = static_cast<char>(static_cast<unsigned char>(~stored[i]) ^ ((i + 1) & 0xFF));
    }
}

void read_cpu_list(const char* text) {
    Settings& s = settings();
    const CpuListParse parsed = parse_cpu_list(text, platform::kMaxCpus - 1, s.cpus, kMaxWorkers);
    switch (parsed.reading) {
        case CpuListReading::invalid: fail(texts::kInvalidCpuList, text);
        case CpuListReading::too_long: fail(texts::kTooManyCpus, text, kMaxWorkers);
        case CpuListReading::all: break;
        case CpuListReading::listed: break;
    }
    g_reading.cpus_given = true;
    g_reading.all_cpus = parsed.reading == CpuListReading::all;
    s.cpu_count = parsed.count;
}

// "cpus=" against the CPUs this process may use: a CPU the machine lacks, or one the process may not
// run on (taskset, a cgroup's cpuset, a job object), is named with the list it may use. The workers
// are then one per listed CPU, whatever "threads=" said.
void settle_cpus() {
    Settings& s = settings();
    if (!g_reading.cpus_given) return;
    static uint32_t usable[platform::kMaxCpus];
    const uint32_t usable_count = platform::usable_cpus(usable, platform::kMaxCpus);
    if (usable_count == 0) fail(texts::kCpusUnknown);
    char usable_text[512];
    format_cpu_list(usable, usable_count, usable_text, sizeof usable_text);
    if (g_reading.all_cpus) {
        s.cpu_count = usable_count < kMaxWorkers ? usable_count : kMaxWorkers;
        std::copy(usable, usable + s.cpu_count, s.cpus);
    }
    for (uint32_t i = 0; i < s.cpu_count; ++i) {
        const uint32_t cpu = s.cpus[i];
        if (!std::binary_search(usable, usable + usable_count, cpu)) {
            fail(platform::cpu_exists(cpu) ? texts::kCpuNotUsable : texts::kCpuDoesNotExist, cpu, usable_text);
        }
    }
    s.threads = s.cpu_count;
    if (g_reading.threads_given) say(Route::log, texts::kThreadsIgnored, s.threads);
}

void handle_line(char* line) {
    Settings& s = settings();
    if (line[0] == '#' || line[0] == '\0') return;
    const char* v;
    if ((v = match_key(line, "checkpoint="))) {
        s.checkpoint = parse_decimal(v, 1);
    } else if ((v = match_key(line, "cpus="))) {
        read_cpu_list(v);
    } else if ((v = match_key(line, "group="))) {
        s.group = parse_decimal(v, 6);
        if (s.group == kHiddenGroup) {
            const HiddenTexts hidden = hidden_message();
            // The texts hold no conversion, so they serve as their own formats.
            say(Route::log_and_print, MessagePair{hidden.chinese, hidden.english});
        }
    } else if ((v = match_key(line, "language="))) {
        s.language = parse_decimal(v, 1);
    } else if ((v = match_key(line, "logsize="))) {
        s.log_size = parse_decimal(v, 6);
    } else if ((v = match_key(line, "maximum="))) {
        s.maximum = parse_integer64_or_fail(v);
    } else if ((v = match_key(line, "minimal="))) {
        s.minimal = parse_integer64_or_fail(v);
    } else if ((v = match_key(line, "show="))) {
        s.show = parse_decimal(v, 1);
    } else if ((v = match_key(line, "threads="))) {
        g_reading.threads_given = true;
        const uint32_t threads = parse_decimal(v, 1);
        if (threads > 4) {
            s.threads = 4;
        } else {
            s.threads = threads;
            if (threads == 0 || threads == 3) fail(texts::kThreadsNotPowerOfTwo, v);
        }
    } else {
        fail(texts::kUnknownParameter, line);
    }
}
}  // namespace

HiddenTexts hidden_message() {
    static char chinese[kHiddenChinese.size()];
    static char english[kHiddenEnglish.size()];
    unscramble(kHiddenChinese, chinese);
    unscramble(kHiddenEnglish, english);
    return {chinese, english};
}

void read_configuration() {
    Settings& s = settings();
    platform::File file;
    if (!file.open(s.config_name, platform::OpenMode::read)) {
        print_banner();
        fail(texts::kFailOpeningConfig, s.config_name);
    }
    g_reading = Reading{};
    const int64_t size = file.size();
    char line[kLineBuffer];
    while (file.position() < size - 3) {
        read_line(file, line);
        handle_line(line);
    }
    settle_cpus();
    if (s.group * s.threads > kMaxGroupSlots) fail(texts::kGroupTooLarge, s.group, s.threads, kMaxGroupSlots);
    file.close();
    print_banner();
}

}  // namespace vorpane
