// What the journey's user does with mouse and keys: menus opened and entries
// clicked on the screen, controls found by their id, file dialogs answered
// by typing, modal windows awaited as they open, and screenshots of them.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qorv::journey {

// The control of a dialog whose objectName is id<N>; a test failure when
// there is none.
QWidget* Control(QWidget& dialog, int id);
void Click(QWidget& dialog, int id);
// Clicks into the edit (one line or several), selects what it holds and
// types the text over it.
void Type(QWidget& dialog, int id, const QString& text);
// Picks the line of a combo box with the arrow keys.
void ChooseLine(QWidget& dialog, int id, const QString& text);

// Clicks the menu of the menu bar, then its entry; either text is matched
// without its mnemonic.  The open menu is photographed as shot.
bool ChooseFromMenu(QMainWindow& window, const QString& menu, const QString& entry, const QString& shot);
// The entries of a menu of the menu bar, without mnemonics.
std::vector<QString> MenuEntries(QMainWindow& window, const QString& menu);
// The menus of the menu bar, without mnemonics, each with its access key
// (lower case; a null character when it has none).
std::vector<std::pair<QString, QChar>> MenuBarKeys(QMainWindow& window);
// Presses Alt and the key in the window: the name of the menu of the menu
// bar that opens, photographed as shot and closed again with Escape, or
// empty when none opens.
QString MenuOpenedByAltKey(QMainWindow& window, QChar key, const QString& shot);

// Types the path into a file dialog and clicks its Open or Save button.
void AnswerFileDialog(QWidget& dialog, const QString& path);

// What keeps the dialog from being worked with the keyboard alone: a
// control that Tab never reaches, an access key that two controls share or
// that a label gives to no control, no button that Enter presses.  Empty
// when there is nothing.
std::vector<std::string> KeyboardProblems(QWidget& dialog);

// Saves a picture of the widget as it is drawn into the folder named by
// QORV_SHOT_DIR, as <name>.png; nothing when it is not set.
void Shot(QWidget& widget, const QString& name);
bool ShotsWanted();

// While it lives, waits for a modal window with the title to open, then
// photographs it, checks its keyboard use (KeyboardProblems) and runs the
// body on it once; a window the body leaves open is rejected, so that a
// failed check never hangs the run.  When it goes, a test failure if the
// window never opened (unless optional).
class WhenWindowOpens {
  public:
    WhenWindowOpens(QString title, std::function<void(QWidget&)> body, bool optional = false);
    WhenWindowOpens(const WhenWindowOpens&) = delete;
    WhenWindowOpens& operator=(const WhenWindowOpens&) = delete;
    ~WhenWindowOpens();
    bool seen() const { return *seen_; }

  private:
    QString title_;
    bool optional_;
    std::shared_ptr<bool> seen_ = std::make_shared<bool>(false);
    std::unique_ptr<QTimer> timer_;
};

// While it lives, closes any message box that stays open longer than a
// user would need to read it, noting its text: a message that nobody
// expected must fail the test, not hang it.
class StrayMessageGuard {
  public:
    StrayMessageGuard();
    const std::vector<std::string>& messages() const { return messages_; }

  private:
    QTimer timer_;
    int ticksOpen_ = 0;
    std::vector<std::string> messages_;
};

}  // namespace qorv::journey
