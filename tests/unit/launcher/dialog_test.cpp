// dialog_test.cpp: the window against its control table (captions and positions in dialog units,
// converted from the font's metrics as the Windows dialog framework does), and each button wired
// to its action. Also writes the screenshot build/launcher-screenshot.png for a person to look at.
#include "launcher/dialog.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "tests/unit/launcher/fakes.hpp"

namespace vorpane::launcher::test {
namespace {

// Records the folder and pattern it was asked with and returns answer; an empty answer is how the
// browse test models a cancelled dialog.
class FakeChooser final : public FileChooser {
  public:
    QString answer;
    QString asked_folder, asked_pattern;
    QString choose(QWidget*, const QString& folder, const QString& pattern) override {
        asked_folder = folder;
        asked_pattern = pattern;
        return answer;
    }
};

// Converts dialog units to pixels: x is a quarter of the average character width, y an eighth of
// the line height. With avg_width 7 and height 16, 50 units wide is 50*7/4 = 87.5, rounded to 88,
// and 14 high is 14*16/8 = 28.
struct Unit {
    double avg_width;
    int height;
    // MulDiv rounds to nearest.
    int x(int du) const { return static_cast<int>(std::lround(du * avg_width / 4.0)); }
    int y(int du) const { return static_cast<int>(std::lround(du * height / 8.0)); }
};

// GetDialogBaseUnits' way: the extent of the 52 Latin letters, halved twice with rounding.
Unit units_of(const QFont& font) {
    const QFontMetrics metrics(font);
    const int extent =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Integer division comes before the cast, so avg_width is always whole. An extent of 364 gives
    // 364/26 = 14, +1 = 15, /2 = 7.
    return Unit{static_cast<double>((extent / 26 + 1) / 2), metrics.height()};
}

class LauncherDialogTest : public ::testing::Test {
  protected:
    FakePlatform fakes;
    FakeChooser chooser;
    Actions actions{"/h", fakes.platform()};
    LauncherDialog dialog{actions, chooser};

    // Null when the control is no push button, which the button test catches with ASSERT_NE.
    QPushButton* button(int id) { return qobject_cast<QPushButton*>(dialog.control(id)); }
};

struct Row {
    int id;  // 0: a static text, found by its caption
    const char* caption;
    int x, y, w, h;
};

// The control table of the window.
const std::vector<Row> kTable = {
    {1000, "典型测试一", 7, 7, 50, 14},
    {1001, "典型测试二", 57, 7, 50, 14},
    {1006, "典型测试三", 107, 7, 50, 14},
    {1007, "综合测试", 157, 7, 50, 14},
    {1005, "测试结果", 213, 7, 50, 14},
    {1004, "查看日志", 263, 7, 50, 14},
    {1008, "默认设置", 7, 21, 50, 14},
    {1002, "软件文档", 57, 21, 50, 14},
    {1011, "在线帮助", 107, 21, 50, 14},
    {1003, "关于...", 157, 21, 50, 14},
    {1010, "MD5校验", 263, 21, 50, 14},
    {0, "温馨提示：首次运行某些测试，数据准备需要3个小时。请先阅读帮助文档。", 19, 44, 269, 8},
    {0, "<<< 独立测试 >>>", 7, 63, 65, 8},
    {0, "配置文件：", 7, 79, 41, 8},
    {1012, "", 51, 78, 193, 14},
    {1014, "浏览...", 246, 78, 33, 14},
    {1013, "编辑...", 280, 78, 33, 14},
    {0, "测试模式：", 7, 97, 41, 8},
    {1015, "", 51, 93, 161, 30},
    {1019, "开始测试", 213, 93, 50, 14},
    {0, "<<< 连续测试 >>>", 7, 119, 65, 8},
    {0, "脚本文件：", 7, 134, 41, 8},
    {1020, "", 51, 131, 193, 14},
    {1021, "浏览...", 246, 131, 33, 14},
    {1022, "编辑...", 280, 131, 33, 14},
    {1023, "开始测试", 7, 147, 50, 14},
    {1026, "清除断点", 163, 147, 50, 14},
    {1024, "清空日志", 213, 147, 50, 14},
    {1025, "清测试结果", 263, 147, 50, 14},
};

TEST_F(LauncherDialogTest, CaptionSizeAndFont) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vorpane 沃潘"));
    EXPECT_EQ(dialog.font().pointSize(), 9);
    const Unit u = units_of(dialog.font());
    ASSERT_GT(u.avg_width, 0);
    // The table's window size is 320 by 200 dialog units.
    EXPECT_EQ(dialog.size(), QSize(u.x(320), u.y(200)));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());  // fixed, like a dialog template
}

TEST_F(LauncherDialogTest, EveryControlHasItsCaptionAndGeometry) {
    const Unit u = units_of(dialog.font());
    // Collected once; zero-id rows are matched to these by their text.
    const auto labels = dialog.findChildren<QLabel*>();
    for (const auto& row : kTable) {
        SCOPED_TRACE(row.id ? std::to_string(row.id) : std::string(row.caption));
        QWidget* widget = nullptr;
        if (row.id != 0) {
            widget = dialog.control(row.id);
        } else {
            for (QLabel* label : labels) {
                if (label->text() == QString::fromUtf8(row.caption)) {
                    widget = label;
                }
            }
        }
        ASSERT_NE(widget, nullptr);
        // Only buttons carry a caption to check; the edit boxes and the combo have empty captions
        // in the table.
        if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(row.caption));
        }
        EXPECT_EQ(widget->x(), u.x(row.x));
        EXPECT_EQ(widget->y(), u.y(row.y));
        EXPECT_EQ(widget->width(), u.x(row.w));
        if (row.id == 1015) {
            // The template height of a combo box includes its list; closed, it is one edit box high.
            EXPECT_EQ(widget->height(), u.y(14));
        } else {
            EXPECT_EQ(widget->height(), u.y(row.h));
        }
    }
    // These counts equal the table's six zero-id rows and twenty button rows, so the window has no
    // labels or buttons beyond the table.
    EXPECT_EQ(labels.size(), 6);
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 20);
}

TEST_F(LauncherDialogTest, InitialFieldsAndTheFiveModes) {
    auto* combo = qobject_cast<QComboBox*>(dialog.control(1015));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    const QStringList want = {
        QStringLiteral("标准模式：calvor.exe"), QStringLiteral("标准节约内存模式：calvor_f.exe"),
        QStringLiteral("大数据量模式：calvorh.exe"), QStringLiteral("大数据量节约内存模式：calvorh_f.exe"),
        QStringLiteral("小数据量模式：calvorl.exe")};
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    EXPECT_EQ(items, want);
    // The first mode is selected, the configuration field starts as prime.ini and the script field
    // starts empty.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.control(1012))->text(), QStringLiteral("prime.ini"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.control(1020))->text(), QString());
}

TEST_F(LauncherDialogTest, EachButtonReachesItsAction) {
    fakes.prompter.answer = false;  // confirmations stop at their question
    // The first thing each button leads to, with the initial fields.
    const std::vector<std::pair<int, std::string>> first = {
        {1000, "./calvorh_f|-f|test1.ini]"},
        {1001, "./calvorl|-f|test2.ini]"},
        {1006, "./calvor|-f|test3.ini]"},
        {1007, "./test_batch.sh]"},
        {1005, "open file:///h/bin/calvor.txt"},
        {1004, "open file:///h/bin/Vorpane.log"},
        {1008, "ask 是否用默认设置替换当前设置？"},
        {1002, "open file:///h/doc"},
        {1011, "open https://vorpane.example.org/help/"},
        {1003, "open https://vorpane.example.org/"},
        {1010, "open file:///h/md5/md5.txt"},
        {1013, "open file:///h/bin/prime.ini"},
        {1019, "./calvor|-f|prime.ini]"},
        {1023, "inform 请输入脚本文件名。"},
        {1022, "open file:///h/bin/test_batch.sh"},  // fills in the script field     {1026, "ask
                                                     // 是否清除所有的程序运行断点？"},
        {1024, "ask 是否清除所有的程序运行日志？"},
        {1025, "ask 是否清除所有的测试结果？"},
    };
    // Each expected text is searched as a substring of the last journal entry. For started
    // programs, the trailing ] marks the end of the argument list, so test1.ini cannot match a
    // longer name.
    for (const auto& [id, want] : first) {
        SCOPED_TRACE(id);
        // Cleared per button so back() is the last thing that button recorded.
        fakes.journal.clear();
        ASSERT_NE(button(id), nullptr);
        button(id)->click();
        ASSERT_FALSE(fakes.journal.empty());
        EXPECT_NE(fakes.journal.back().find(want), std::string::npos) << fakes.journal.back();
    }
}

// With the configuration field emptied and the script field empty from the start, Edit fills in
// each default name before opening it.
TEST_F(LauncherDialogTest, EditFillsInTheDefaultNames) {
    qobject_cast<QLineEdit*>(dialog.control(1012))->clear();
    button(1013)->click();
    button(1022)->click();
    EXPECT_EQ(dialog.fields().config, "prime.ini");
    EXPECT_EQ(dialog.fields().script, "test_batch.sh");
}

TEST_F(LauncherDialogTest, BrowseKeepsOnlyTheNameAndLeavesTheOtherFields) {
    qobject_cast<QComboBox*>(dialog.control(1015))->setCurrentText(QStringLiteral("typed"));
    chooser.answer = QStringLiteral("/somewhere/else/mine.ini");
    button(1014)->click();
    // Both browse buttons start in home's bin and differ only in the pattern.
    EXPECT_EQ(chooser.asked_folder, QStringLiteral("/h/bin"));
    EXPECT_EQ(chooser.asked_pattern, QStringLiteral("*.ini"));
    chooser.answer = QStringLiteral("/x/y/run me.sh");
    button(1021)->click();
    EXPECT_EQ(chooser.asked_pattern, QStringLiteral("*.sh"));
    // Only the file name is kept, blanks included, and the chosen folder is dropped.
    EXPECT_EQ(dialog.fields().config, "mine.ini");
    EXPECT_EQ(dialog.fields().script, "run me.sh");
    // The typed mode text is left as it was by both browse actions.
    EXPECT_EQ(dialog.fields().mode, "typed");

    chooser.answer.clear();  // cancelled
    button(1014)->click();
    EXPECT_EQ(dialog.fields().config, "mine.ini");
    // A cancelled choice changes no field and starts nothing.
    EXPECT_TRUE(fakes.journal.empty());
}

TEST_F(LauncherDialogTest, EnterInAnEditBoxClosesTheWindow) {
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto* edit = dialog.control(1012);
    edit->setFocus();
    // Return in an edit box finishes the dialog once and leads to no action.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(fakes.journal.empty());
}

TEST_F(LauncherDialogTest, Screenshot) {
    dialog.show();
    const QPixmap shot = dialog.grab();
    // grab returns device pixels; dividing by devicePixelRatio compares the logical size with the
    // window's.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), dialog.size());
    // VORPANE_SCREENSHOT is the output path given at compile time; a failed save fails the test.
    ASSERT_TRUE(shot.save(QStringLiteral(VORPANE_SCREENSHOT)));
}

}  // namespace
}  // namespace vorpane::launcher::test
