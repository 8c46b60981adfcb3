// dialog.hpp: the launcher window: its controls at their dialog-unit positions and the connections
// from each button to its action. Everything an action decides lives in actions.hpp.
#pragma once

#include <QDialog>
#include <QPointer>

#include "launcher/actions.hpp"
#include "launcher/platform.hpp"

class QComboBox;
class QLineEdit;

namespace vorpane::launcher {

// The open-file dialog: returns the chosen path, empty on cancel.
class FileChooser {
  public:
    virtual ~FileChooser() = default;
    virtual QString choose(QWidget* parent, const QString& folder, const QString& pattern) = 0;
};

class SystemFileChooser final : public FileChooser {
  public:
    QString choose(QWidget* parent, const QString& folder, const QString& pattern) override;
};

// Message boxes with the program's name as caption, over the window once it exists.
class MessageBoxPrompter final : public Prompter {
  public:
    void set_parent(QWidget* parent) { parent_ = parent; }
    void inform(const std::string& text) override;
    bool ask(const std::string& question) override;

  private:
    QPointer<QWidget> parent_;
};

class LauncherDialog final : public QDialog {
    Q_OBJECT
  public:
    LauncherDialog(Actions& actions, FileChooser& chooser, QWidget* parent = nullptr);

    // The control with a resource id (1000 to 1026), for tests and screenshots.
    QWidget* control(int id) const;
    Fields fields() const;
    void show_fields(const Fields& fields);

  protected:
    // Enter outside a push button closes the window, as a dialog's default OK does.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void add_controls();
    void browse(QLineEdit* field, std::string_view pattern);

    Actions& actions_;
    FileChooser& chooser_;
    QLineEdit* config_ = nullptr;
    QLineEdit* script_ = nullptr;
    QComboBox* mode_ = nullptr;
};

// The window's font: 9-point SimSun where it exists, else a CJK sans serif that has the glyphs.
QFont dialog_font();

}  // namespace vorpane::launcher
