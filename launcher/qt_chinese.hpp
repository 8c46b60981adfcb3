// qt_chinese.hpp: Qt's own texts in Chinese (是/否/确定 on message boxes, the file dialog), so the
// launcher speaks one language throughout whatever the user's locale.
#pragma once

#include <QTranslator>

namespace vorpane::launcher {

// Loads Qt's Simplified Chinese translation into `translator` from Qt's translations folder (Debian:
// qt6-translations-l10n); false when it is not there.
[[nodiscard]] bool load_qt_chinese(QTranslator& translator);

}  // namespace vorpane::launcher
