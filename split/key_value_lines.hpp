// key_value_lines.hpp: the split's own small text files (the manifest, a job's record) hold
// "key=value" lines whose numbers are digits alone, so a line cut short or edited never reads as a
// smaller number.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace vorpane::split {

// The whole text as one number of that base, nothing else.
template <typename T>
std::optional<T> whole_number(std::string_view text, int base = 10) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The value of "key=value"; nothing when the line is not that key's, or its value is empty.
inline std::optional<std::string_view> value_of(std::string_view line, std::string_view key) {
    if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != '=')
        return std::nullopt;
    return line.substr(key.size() + 1);
}

template <typename T>
std::optional<T> number_of(std::string_view line, std::string_view key, int base = 10) {
    const auto value = value_of(line, key);
    return value ? whole_number<T>(*value, base) : std::nullopt;
}

}  // namespace vorpane::split
