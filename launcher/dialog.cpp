// dialog.cpp: the window is built from one table of controls, so positions and captions are read
// in one place; the handlers only move the fields between widgets and actions.
#include "launcher/dialog.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <array>
#include <functional>

#include "launcher/dialog_units.hpp"
#include "launcher/qstr.hpp"

namespace vorpane::launcher {
namespace {

// The four widget kinds that add_controls builds; a kCombo row becomes an editable combo box that
// lists every test mode text.
enum class Kind { kButton, kText, kEdit, kCombo };

// One row of the template. Rows with id 0 get no object name, so findChild cannot reach them and
// no handler is ever attached to them.
struct Control {
    int id;  // 0 for the static texts
    Kind kind;
    std::string_view caption;
    int x, y, width, height;  // dialog units
};

// The window's resource template.
constexpr std::array<Control, 29> kControls{{
    {1000, Kind::kButton, "典型测试一", 7, 7, 50, 14},
    {1001, Kind::kButton, "典型测试二", 57, 7, 50, 14},
    {1006, Kind::kButton, "典型测试三", 107, 7, 50, 14},
    {1007, Kind::kButton, "综合测试", 157, 7, 50, 14},
    {1005, Kind::kButton, "测试结果", 213, 7, 50, 14},
    {1004, Kind::kButton, "查看日志", 263, 7, 50, 14},
    {1008, Kind::kButton, "默认设置", 7, 21, 50, 14},
    {1002, Kind::kButton, "软件文档", 57, 21, 50, 14},
    {1011, Kind::kButton, "在线帮助", 107, 21, 50, 14},
    {1003, Kind::kButton, "关于...", 157, 21, 50, 14},
    {1010, Kind::kButton, "MD5校验", 263, 21, 50, 14},
    {0, Kind::kText, "温馨提示：首次运行某些测试，数据准备需要3个小时。请先阅读帮助文档。", 19, 44, 269, 8},
    {0, Kind::kText, "<<< 独立测试 >>>", 7, 63, 65, 8},
    {0, Kind::kText, "配置文件：", 7, 79, 41, 8},
    {1012, Kind::kEdit, "", 51, 78, 193, 14},
    {1014, Kind::kButton, "浏览...", 246, 78, 33, 14},
    {1013, Kind::kButton, "编辑...", 280, 78, 33, 14},
    {0, Kind::kText, "测试模式：", 7, 97, 41, 8},
    {1015, Kind::kCombo, "", 51, 93, 161, 30},
    {1019, Kind::kButton, "开始测试", 213, 93, 50, 14},
    {0, Kind::kText, "<<< 连续测试 >>>", 7, 119, 65, 8},
    {0, Kind::kText, "脚本文件：", 7, 134, 41, 8},
    {1020, Kind::kEdit, "", 51, 131, 193, 14},
    {1021, Kind::kButton, "浏览...", 246, 131, 33, 14},
    {1022, Kind::kButton, "编辑...", 280, 131, 33, 14},
    {1023, Kind::kButton, "开始测试", 7, 147, 50, 14},
    {1026, Kind::kButton, "清除断点", 163, 147, 50, 14},
    {1024, Kind::kButton, "清空日志", 213, 147, 50, 14},
    {1025, Kind::kButton, "清测试结果", 263, 147, 50, 14},
}};

// The window's size in the same dialog units as the controls, so it scales with the font. For
// example, with an average width of 6 px and a line height of 12 px, this gives 320*6/4 = 480 by
// 200*12/8 = 300 pixels.
constexpr int kWidthUnits = 320;
constexpr int kHeightUnits = 200;

// This object name links a template row to its handler and to control(). For example, 1012 becomes
// "control1012".
QString id_name(int id) {
    return QStringLiteral("control%1").arg(id);
}

}  // namespace

// The families are given in order, so SimSun is preferred and the later CJK fonts serve where it
// is absent.
QFont dialog_font() {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    return font;
}

QString SystemFileChooser::choose(QWidget* parent, const QString& folder, const QString& pattern) {
    return QFileDialog::getOpenFileName(parent, QString(), folder, pattern);
}

// parent_ is a QPointer, so once the window is gone the box appears without a parent instead of
// using a dangling pointer.
void MessageBoxPrompter::inform(const std::string& text) {
    QMessageBox::information(parent_, qstr(texts::kProgramName), qstr(text));
}

// Any answer other than Yes counts as a refusal, and confirmed() then starts nothing.
bool MessageBoxPrompter::ask(const std::string& question) {
    return QMessageBox::question(parent_, qstr(texts::kProgramName), qstr(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The font must be set before add_controls and setFixedSize, because both measure font() to
// convert dialog units. show_fields(Fields{}) then puts the default config name and the first mode
// into the widgets.
LauncherDialog::LauncherDialog(Actions& actions, FileChooser& chooser, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      actions_(actions),
      chooser_(chooser) {
    setWindowTitle(qstr(texts::kCaption));
    setFont(dialog_font());
    add_controls();
    const auto units = DialogUnits::of(QFontMetrics(font()));
    setFixedSize(units.x(kWidthUnits), units.y(kHeightUnits));
    show_fields(Fields{});
}

// Runs in three steps: create every widget, find the three field widgets by id, then connect the
// buttons. Every widget is created with this as parent, so the dialog's destruction deletes them.
void LauncherDialog::add_controls() {
    const auto units = DialogUnits::of(QFontMetrics(font()));
    for (const auto& control : kControls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
            case Kind::kButton:
                widget = new QPushButton(qstr(control.caption), this);
                break;
            case Kind::kText:
                widget = new QLabel(qstr(control.caption), this);
                break;
            case Kind::kEdit:
                widget = new QLineEdit(this);
                break;
            case Kind::kCombo: {
                auto* combo = new QComboBox(this);
                combo->setEditable(true);
                // A typed mode text is not added to the list. It stays free text, mode_program
                // finds no program for it, and start_test reports kNoMode.
                combo->setInsertPolicy(QComboBox::NoInsert);
                for (const auto& mode : texts::kTestModes) {
                    combo->addItem(qstr(mode.text));
                }
                widget = combo;
                break;
            }
        }
        if (control.id != 0) {
            widget->setObjectName(id_name(control.id));
        }
        QRect rect = units.rect(control.x, control.y, control.width, control.height);
        // The template gives the combo 30 units so its list fits. With a 12 px line, the closed
        // box becomes 14*12/8 = 21 px high instead of 45.
        if (control.kind == Kind::kCombo) {
            // The template's height includes the drop-down list; the closed box is one line high.
            rect.setHeight(units.y(14));
        }
        widget->setGeometry(rect);
    }
    // fields() and show_fields dereference these without checking. The template must therefore
    // keep rows 1012, 1020 and 1015 with these kinds.
    config_ = findChild<QLineEdit*>(id_name(1012));
    script_ = findChild<QLineEdit*>(id_name(1020));
    mode_ = findChild<QComboBox*>(id_name(1015));

    // Each handler is tied to its button by id, not by position, so the order of this table does
    // not matter.
    const std::array<std::pair<int, std::function<void()>>, 20> handlers{{
        {1000, [this] { actions_.preset(Preset::kTest1); }},
        {1001, [this] { actions_.preset(Preset::kTest2); }},
        {1006, [this] { actions_.preset(Preset::kTest3); }},
        {1007, [this] { actions_.preset(Preset::kBatch); }},
        {1005, [this] { actions_.view_results(); }},
        {1004, [this] { actions_.view_log(); }},
        {1008, [this] { actions_.confirmed(texts::kRestoreDefaults); }},
        {1002, [this] { actions_.documentation(); }},
        {1011, [this] { actions_.online_help(); }},
        {1003, [this] { actions_.about(); }},
        {1010, [this] { actions_.digest_check(); }},
        {1014, [this] { browse(config_, texts::kConfigPattern); }},
        {1013,
         [this] {
             // Round trip: edit_config may fill in the default name, and writing the fields back
             // shows the user which file was opened.
             Fields now = fields();
             actions_.edit_config(now);
             show_fields(now);
         }},
        {1019, [this] { actions_.start_test(fields()); }},
        {1021, [this] { browse(script_, texts::kScriptPattern); }},
        {1022,
         [this] {
             Fields now = fields();
             actions_.edit_script(now);
             show_fields(now);
         }},
        {1023, [this] { actions_.start_script(fields()); }},
        {1026, [this] { actions_.confirmed(texts::kClearBreakPoints); }},
        {1024, [this] { actions_.confirmed(texts::kClearLog); }},
        {1025, [this] { actions_.confirmed(texts::kClearResults); }},
    }};
    // An id with no push button behind it is skipped without any message.
    for (const auto& [id, handler] : handlers) {
        if (auto* button = findChild<QPushButton*>(id_name(id))) {
            connect(button, &QPushButton::clicked, this, handler);
        }
    }
}

QWidget* LauncherDialog::control(int id) const {
    return findChild<QWidget*>(id_name(id));
}

Fields LauncherDialog::fields() const {
    // currentText of the editable combo is whatever the user typed, not only a listed mode.
    return Fields{config_->text().toStdString(), script_->text().toStdString(), mode_->currentText().toStdString()};
}

void LauncherDialog::show_fields(const Fields& fields) {
    config_->setText(qstr(fields.config));
    script_->setText(qstr(fields.script));
    mode_->setCurrentText(qstr(fields.mode));
}

// The chooser starts in bin/. chosen_name keeps only the file name, which the actions resolve
// against bin/. A cancel returns an empty path, which leaves the field unchanged.
void LauncherDialog::browse(QLineEdit* field, std::string_view pattern) {
    const QString chosen = chooser_.choose(this, qstr(actions_.bin()), qstr(pattern));
    if (auto name = chosen_name(chosen.toStdString())) {
        field->setText(qstr(*name));
    }
}

// Enter in an edit box or the combo accepts the dialog. Any other key, or Enter on a push button,
// gets QDialog's own handling.
void LauncherDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vorpane::launcher
