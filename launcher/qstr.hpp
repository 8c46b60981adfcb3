// qstr.hpp: the launcher's core speaks UTF-8 std::string; Qt wants QString. The conversions at that
// boundary, in one place.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace vorpane::launcher {

inline QString qstr(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QStringList qstrs(const std::vector<std::string>& texts) {
    QStringList list;
    for (const auto& text : texts) {
        list << qstr(text);
    }
    return list;
}

}  // namespace vorpane::launcher
