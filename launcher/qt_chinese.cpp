// qt_chinese.cpp: Chinese regardless of the locale, since every text of the launcher's own is Chinese.
#include "launcher/qt_chinese.hpp"

#include <QLibraryInfo>

namespace vorpane::launcher {

bool load_qt_chinese(QTranslator& translator) {
    return translator.load(QStringLiteral("qtbase_zh_CN"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace vorpane::launcher
