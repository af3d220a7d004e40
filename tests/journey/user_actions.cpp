#include "tests/journey/user_actions.h"
#include "tests/platform/qt_app.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace qorv::journey {

namespace {

constexpr int kPollMilliseconds = 10;
// How long an awaited window may take to open, in polls.
constexpr int kAwaitPolls = 1000;
// How long a message box may stay open unanswered, in polls.
constexpr int kStrayPolls = 300;
constexpr int kMenuOpenMilliseconds = 2000;

QString WithoutMnemonic(QString text) {
    return text.remove('&');
}

// The access key of a control's text, lower case; a null character when
// it has none ("&&" is a literal ampersand).
QChar AccessKey(const QString& text) {
    for (qsizetype index = 0; index + 1 < text.size(); ++index) {
        if (text[index] != '&') continue;
        if (text[index + 1] != '&') return text[index + 1].toLower();
        ++index;
    }
    return {};
}

QAction* MenuAction(QMainWindow& window, const QString& menu) {
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() != nullptr && WithoutMnemonic(action->text()) == menu) return action;
    return nullptr;
}

}  // namespace

QWidget* Control(QWidget& dialog, int id) {
    QWidget* control = dialog.findChild<QWidget*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(control, nullptr) << "no control " << id << " in " << dialog.windowTitle().toStdString();
    return control;
}

void Click(QWidget& dialog, int id) {
    QWidget* button = Control(dialog, id);
    if (button == nullptr) return;
    EXPECT_TRUE(button->isEnabled()) << "control " << id << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QWidget& dialog, int id, const QString& text) {
    QWidget* edit = Control(dialog, id);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(edit) != nullptr || qobject_cast<QPlainTextEdit*>(edit) != nullptr)
        << "control " << id << " is no edit";
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void ChooseLine(QWidget& dialog, int id, const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(Control(dialog, id));
    ASSERT_NE(combo, nullptr) << "control " << id << " is no combo box";
    const int line = combo->findText(text);
    ASSERT_GE(line, 0) << "no line " << text.toStdString();
    combo->setFocus();
    while (combo->currentIndex() < line)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > line)
        QTest::keyClick(combo, Qt::Key_Up);
}

std::vector<QString> MenuEntries(QMainWindow& window, const QString& menu) {
    std::vector<QString> entries;
    if (QAction* action = MenuAction(window, menu))
        for (QAction* entry : action->menu()->actions())
            if (!entry->isSeparator()) entries.push_back(WithoutMnemonic(entry->text()));
    return entries;
}

bool ChooseFromMenu(QMainWindow& window, const QString& menu, const QString& entry, const QString& shot) {
    QAction* menuAction = MenuAction(window, menu);
    if (menuAction == nullptr) {
        ADD_FAILURE() << "no menu " << menu.toStdString();
        return false;
    }
    QMenu* popup = menuAction->menu();
    QAction* target = nullptr;
    for (QAction* action : popup->actions())
        if (WithoutMnemonic(action->text()) == entry) target = action;
    if (target == nullptr) {
        ADD_FAILURE() << "no entry " << entry.toStdString() << " in " << menu.toStdString();
        return false;
    }
    QMenuBar* bar = window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    if (!QTest::qWaitFor([popup] { return popup->isVisible(); }, kMenuOpenMilliseconds)) {
        ADD_FAILURE() << "the menu " << menu.toStdString() << " did not open";
        return false;
    }
    popup->setActiveAction(target);
    Shot(*popup, shot);
    EXPECT_TRUE(target->isEnabled()) << entry.toStdString() << " is disabled";
    // The click on the entry starts what it does, a modal dialog included:
    // this returns when that is over.
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(target).center());
    return true;
}

std::vector<std::pair<QString, QChar>> MenuBarKeys(QMainWindow& window) {
    std::vector<std::pair<QString, QChar>> keys;
    for (const QAction* action : window.menuBar()->actions())
        if (action->menu() != nullptr)
            keys.emplace_back(WithoutMnemonic(action->text()), AccessKey(action->text()));
    return keys;
}

QString MenuOpenedByAltKey(QMainWindow& window, QChar key, const QString& shot) {
    const auto openMenu = [&window]() -> QMenu* {
        for (QAction* action : window.menuBar()->actions())
            if (action->menu() != nullptr && action->menu()->isVisible()) return action->menu();
        return nullptr;
    };
    // Keys reach the window's shortcuts only while it is the active window,
    // as a person makes it by clicking it; without a window manager another
    // window's closing may leave no window active.
    if (!window.isActiveWindow() && !test::ShowActive(window)) return {};
    QTest::keyClick(&window, key.toLatin1(), Qt::AltModifier);
    if (!QTest::qWaitFor([&] { return openMenu() != nullptr; }, kMenuOpenMilliseconds)) return {};
    QMenu* menu = openMenu();
    Shot(*menu, shot);
    QTest::keyClick(menu, Qt::Key_Escape);
    // Escape leaves the menu bar's keyboard mode too.
    QTest::keyClick(window.menuBar(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return openMenu() == nullptr; }, kMenuOpenMilliseconds));
    return WithoutMnemonic(menu->title());
}

void AnswerFileDialog(QWidget& dialog, const QString& path) {
    auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(fileDialog, nullptr) << dialog.windowTitle().toStdString() << " is no file dialog";
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr) << "no file name field in " << dialog.windowTitle().toStdString();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* accept = buttons->button(QDialogButtonBox::Open);
    if (accept == nullptr) accept = buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(accept, nullptr) << "no Open or Save button";
    const QFileInfo file(path);
    const auto typeOver = [name](const QString& text) {
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::keyClicks(name, text);
    };
    // The folder is gone to as by clicks in the dialog's folder list (a
    // path typed into the name field loses its folders to the completer
    // offscreen), then the file's name is typed.
    fileDialog->setDirectory(file.absolutePath());
    typeOver(file.fileName());
    // The folder is read in the background; the button is enabled once
    // the name can be taken, though a new file's name leaves it disabled
    // offscreen: Return takes it then.
    if (QTest::qWaitFor([accept] { return accept->isEnabled(); }))
        QTest::mouseClick(accept, Qt::LeftButton);
    else
        QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); })) << "the file dialog stays open";
}

namespace {

bool TakesInput(const QWidget& widget) {
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QLineEdit*>(&widget) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr;
}

std::string Describe(const QWidget& widget) {
    QString text = widget.objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text += QStringLiteral(" \"%1\"").arg(button->text());
    return (QString::fromLatin1(widget.metaObject()->className()) + QStringLiteral(" ") + text).toStdString();
}

}  // namespace

std::vector<std::string> KeyboardProblems(QWidget& dialog) {
    std::vector<std::string> problems;
    const std::string where = " in " + dialog.windowTitle().toStdString();
    std::map<QChar, std::string> keys;
    const auto claim = [&](QChar key, const std::string& owner) {
        if (key.isNull()) return;
        if (keys.count(key) != 0)
            problems.push_back("the key " + QString(key).toStdString() + " of " + owner +
                               " is also that of " + keys[key] + where);
        keys[key] = owner;
    };
    bool enterPresses = false;
    std::set<QWidget*> exclusiveGroups;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // A control that a combo box or spin box is made of is the whole's.
        if (qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr)
            continue;
        if (!widget->isVisibleTo(&dialog)) continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const QChar key = AccessKey(label->text());
            if (!key.isNull() && label->buddy() == nullptr)
                problems.push_back("the label \"" + label->text().toStdString() +
                                   "\" gives its key to nothing" + where);
            claim(key, "the label \"" + label->text().toStdString() + "\"");
        }
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            claim(AccessKey(group->title()), "the group \"" + group->title().toStdString() + "\"");
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            claim(AccessKey(button->text()), Describe(*widget));
        if (const auto* push = qobject_cast<const QPushButton*>(widget))
            enterPresses = enterPresses || push->isDefault();
        if (!TakesInput(*widget) || (widget->focusPolicy() & Qt::TabFocus) != 0) continue;
        // Of a group of exclusive buttons Tab reaches one, the arrow keys
        // the others.
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (button != nullptr && button->autoExclusive() && button->isCheckable()) {
            exclusiveGroups.insert(widget->parentWidget());
            continue;
        }
        problems.push_back(Describe(*widget) + " is never reached by Tab" + where);
    }
    for (QWidget* group : exclusiveGroups) {
        bool reached = false;
        for (const QAbstractButton* member :
             group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            reached = reached || (member->autoExclusive() && (member->focusPolicy() & Qt::TabFocus) != 0);
        if (!reached) problems.push_back("a group of exclusive buttons is never reached by Tab" + where);
    }
    // A message box's default is its own; a dialog without push buttons
    // (the file dialogs' own) is not ours to judge.
    if (!enterPresses && qobject_cast<QMessageBox*>(&dialog) == nullptr &&
        qobject_cast<QFileDialog*>(&dialog) == nullptr)
        problems.push_back("no button is pressed by Enter" + where);
    return problems;
}

bool ShotsWanted() {
    return std::getenv("QORV_SHOT_DIR") != nullptr;
}

void Shot(QWidget& widget, const QString& name) {
    const char* folder = std::getenv("QORV_SHOT_DIR");
    if (folder == nullptr) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    const QString file = QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
}

WhenWindowOpens::WhenWindowOpens(QString title, std::function<void(QWidget&)> body, bool optional)
    : title_(std::move(title)), optional_(optional), timer_(std::make_unique<QTimer>()) {
    auto polls = std::make_shared<int>(kAwaitPolls);
    QObject::connect(timer_.get(), &QTimer::timeout,
                     [timer = timer_.get(), title = title_, body = std::move(body), seen = seen_, polls] {
                         QWidget* window = QApplication::activeModalWidget();
                         if (window == nullptr || window->windowTitle() != title) {
                             if (--*polls == 0) timer->stop();
                             return;
                         }
                         timer->stop();
                         *seen = true;
                         QString name = title.toLower();
                         name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
                         Shot(*window, name);
                         // Qt's own file dialogs are not ours to judge.
                         if (qobject_cast<QFileDialog*>(window) == nullptr)
                             for (const std::string& problem : KeyboardProblems(*window))
                                 ADD_FAILURE() << problem;
                         body(*window);
                         if (window->isVisible())
                             if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
                     });
    timer_->start(kPollMilliseconds);
}

WhenWindowOpens::~WhenWindowOpens() {
    if (!*seen_ && !optional_) ADD_FAILURE() << "the window " << title_.toStdString() << " never opened";
}

StrayMessageGuard::StrayMessageGuard() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ticksOpen_ = 0;
            return;
        }
        if (++ticksOpen_ < kStrayPolls) return;
        ticksOpen_ = 0;
        messages_.push_back((box->windowTitle() + ": " + box->text()).toStdString());
        box->reject();
    });
    timer_.start(kPollMilliseconds);
}

}  // namespace qorv::journey
