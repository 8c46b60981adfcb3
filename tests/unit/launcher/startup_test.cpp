// startup_test.cpp: what the launcher settles before its window opens: whether a display is named at
// all, and Qt's own texts in Chinese (a real message box's buttons read 是, 否 and 确定).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

#include "launcher/display.hpp"
#include "launcher/qt_chinese.hpp"
#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

TEST(LauncherStartup, ADisplayOrAQtPlatformMustBeNamed) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> variables;
        QStringList arguments;
        bool want;
    };
    const std::vector<Case> cases = {
        {"X11", {{"DISPLAY", ":0"}}, {}, true},
        {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
        {"a Qt platform", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
        {"a platform on the command line", {}, {"-platform", "offscreen"}, true},
        {"nothing", {{"HOME", "/u"}}, {}, false},
        {"empty values count as unset",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
         {},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironment environment;
        environment.variables = c.variables;
        EXPECT_EQ(display_named(environment, c.arguments), c.want);
    }
}

TEST(LauncherStartup, QtsOwnButtonsSpeakChinese) {
    QTranslator translator;
    ASSERT_TRUE(load_qt_chinese(translator)) << "qtbase_zh_CN.qm not found (Debian: qt6-translations-l10n)";
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Vorpane"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
        // Yes and No carry a mnemonic, as in "是(&Y)".
        EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")))
            << box.button(QMessageBox::Yes)->text().toStdString();
        EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")))
            << box.button(QMessageBox::No)->text().toStdString();
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    }
    QCoreApplication::removeTranslator(&translator);
}

}  // namespace
}  // namespace vorpane::launcher::test
