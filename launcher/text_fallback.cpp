// text_fallback.cpp: the suffix decides, not the content: an empty or missing calvor.txt is still
// a text file, and an editor makes it.
#include "launcher/text_fallback.hpp"

#include <QFileInfo>

#include "launcher/qstr.hpp"

namespace vorpane::launcher {

bool is_text_file(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    for (auto text : kTextSuffixes) {
        if (suffix.compare(qstr(text), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::optional<QString> text_viewer(const Environment& environment) {
    for (auto viewer : kTextViewers) {
        if (auto path = environment.find_program(qstr(viewer))) {
            return path;
        }
    }
    return std::nullopt;
}

}  // namespace vorpane::launcher
