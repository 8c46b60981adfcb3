// qstr.hpp: the launcher's fixed texts and names are UTF-8 string views; Qt wants QString.
#pragma once

#include <QString>
#include <string_view>

namespace vorpane::launcher {

inline QString qstr(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vorpane::launcher
