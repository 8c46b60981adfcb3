// error_lines.cpp: the computation-error lines of the calculators, taken apart by hand: a line is
// matched word by word from its start, so a prime line or the final summary never reads as an error.
#include "cores/error_lines.hpp"

#include <algorithm>

#include "cores/texts.hpp"

namespace vorpane::cores {

namespace {
// Output kept for the message of a calculator that stops without a verdict: its last message or two.
constexpr std::size_t kTailBytes = 2048;
// Far beyond any message (2048 bytes per language); a longer run of bytes without a line end is no
// message and is let go.
constexpr std::size_t kLongestLine = 16384;

bool skip(std::string_view& text, std::string_view word) {
    if (!text.starts_with(word)) return false;
    text.remove_prefix(word.size());
    return true;
}

void skip_spaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

// Digits at the start; GBK's second bytes are 0x40 and above, so no byte of a Chinese character reads
// as one.
std::optional<uint32_t> number(std::string_view& text) {
    uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 10) {
        value = value * 10 + static_cast<unsigned>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0 || value > UINT32_MAX) return std::nullopt;
    text.remove_prefix(digits);
    return static_cast<uint32_t>(value);
}

std::optional<ErrorPlace> english_place(std::string_view text) {
    const std::size_t open = text.find("(thread ");
    if (open == std::string_view::npos) return std::nullopt;
    text.remove_prefix(open + 8);
    ErrorPlace place{Language::english, 0, 0, 0, -1};
    const auto thread = number(text);
    if (!thread || !skip(text, ", CPU")) return std::nullopt;
    skip_spaces(text);
    const auto cpu = number(text);
    if (!cpu || !skip(text, ", core")) return std::nullopt;
    skip_spaces(text);
    const auto core = number(text);
    if (!core) return std::nullopt;
    if (skip(text, ", package")) {
        skip_spaces(text);
        const auto package = number(text);
        if (!package) return std::nullopt;
        place.package = static_cast<int32_t>(*package);
    }
    if (!skip(text, ")")) return std::nullopt;
    place.thread = *thread;
    place.cpu = *cpu;
    place.core = *core;
    return place;
}

std::optional<ErrorPlace> chinese_place(std::string_view text) {
    const std::size_t open = text.find(texts::kChineseOpen);
    if (open == std::string_view::npos) return std::nullopt;
    text.remove_prefix(open + std::string_view(texts::kChineseOpen).size());
    ErrorPlace place{Language::chinese, 0, 0, 0, -1};
    const auto thread = number(text);
    if (!thread || !skip(text, texts::kChineseComma) || !skip(text, "CPU")) return std::nullopt;
    skip_spaces(text);
    const auto cpu = number(text);
    if (!cpu || !skip(text, texts::kChineseComma) || !skip(text, texts::kChineseCore)) return std::nullopt;
    skip_spaces(text);
    const auto core = number(text);
    if (!core) return std::nullopt;
    // The package, on machines with more than one: a comma, its word, its number.
    if (skip(text, texts::kChineseComma)) {
        while (!text.empty() && (text.front() < '0' || text.front() > '9') && !text.starts_with(texts::kChineseClose))
            text.remove_prefix(1);
        const auto package = number(text);
        if (!package) return std::nullopt;
        place.package = static_cast<int32_t>(*package);
    }
    if (!skip(text, texts::kChineseClose)) return std::nullopt;
    place.thread = *thread;
    place.cpu = *cpu;
    place.core = *core;
    return place;
}
}  // namespace

std::optional<ErrorPlace> error_place(std::string_view line) {
    if (const std::size_t cr = line.rfind('\r'); cr != std::string_view::npos) {
        // A CR at the very end is the line end of a CR LF file; one before text ends a progress line.
        if (cr + 1 == line.size()) {
            line.remove_suffix(1);
            if (const std::size_t earlier = line.rfind('\r'); earlier != std::string_view::npos)
                line.remove_prefix(earlier + 1);
        } else {
            line.remove_prefix(cr + 1);
        }
    }
    skip(line, " == ");
    if (line.starts_with("Computation error")) return english_place(line);
    if (line.starts_with(texts::kChineseErrorStart)) return chinese_place(line);
    return std::nullopt;
}

std::string ErrorCounter::line(std::string_view text) {
    const auto place = error_place(text);
    if (!place) return {};
    (place->language == Language::english ? english_ : chinese_)[place->cpu] += 1;
    std::string out(text);
    out += '\n';
    return out;
}

std::string ErrorCounter::take(std::string_view output) {
    tail_.append(output);
    if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
    std::string found;
    for (std::size_t end; (end = output.find('\n')) != std::string_view::npos;) {
        partial_.append(output.substr(0, end));
        found += line(partial_);
        partial_.clear();
        output.remove_prefix(end + 1);
    }
    partial_.append(output);
    // Progress lines come one after another without a line end, each after a CR: only the text after
    // the last CR can begin a message, so the rest is let go before it piles up over a long run.
    const std::size_t cr = partial_.rfind('\r');
    if (cr != std::string::npos && cr > 0 && cr + 1 < partial_.size()) partial_.erase(0, cr);
    if (partial_.size() > kLongestLine) partial_.clear();
    return found;
}

std::string ErrorCounter::finish() {
    std::string found = line(partial_);
    partial_.clear();
    return found;
}

uint32_t ErrorCounter::errors_on(uint32_t cpu) const {
    const auto english = english_.find(cpu);
    const auto chinese = chinese_.find(cpu);
    return std::max(english == english_.end() ? 0u : english->second, chinese == chinese_.end() ? 0u : chinese->second);
}

std::map<uint32_t, uint32_t> ErrorCounter::per_cpu() const {
    std::map<uint32_t, uint32_t> out;
    for (const auto& [cpu, count] : english_) out[cpu] = errors_on(cpu);
    for (const auto& [cpu, count] : chinese_) out[cpu] = errors_on(cpu);
    return out;
}

uint32_t ErrorCounter::total() const {
    uint32_t sum = 0;
    for (const auto& [cpu, count] : per_cpu()) sum += count;
    return sum;
}

}  // namespace vorpane::cores
