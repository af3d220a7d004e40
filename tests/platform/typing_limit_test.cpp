// The length limit of an edit: it holds for what the user types, pastes and
// drops, never for the text that the program sets, and undo and redo bring
// back whole what the field held.
#include "platform/dialog.h"
#include "platform/edit_text.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace qorv {
namespace {

constexpr int kLimit = 10;

class LimitedDialog : public CDialog {
  public:
    LimitedDialog() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&edit);
        LimitTyping(&edit, kLimit);
        MapTextChange(&edit, [this] { heard.push_back(edit.text()); });
    }

    QLineEdit edit;
    std::vector<QString> heard;
};

void Paste(QLineEdit& edit, const QString& clip) {
    QApplication::clipboard()->setText(clip);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
}

void Undo(QLineEdit& edit) {
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
}

// Pastes through the edit's context menu, opened with the menu key.
void MenuPaste(QLineEdit& edit, const QString& clip) {
    QApplication::clipboard()->setText(clip);
    QContextMenuEvent open(QContextMenuEvent::Keyboard, edit.rect().center(),
                           edit.mapToGlobal(edit.rect().center()));
    QApplication::sendEvent(&edit, &open);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("&Paste"))) paste = action;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
}

TEST(TypingLimit, HoldsForTheUserAndNotForTheProgram) {
    test::EnsureApplication();
    struct Case {
        const char* name;
        QString start;  // set by the program
        std::function<void(QLineEdit&)> act;
        QString result;
    };
    const std::vector<Case> cases = {
        {"typing stops at the limit", "", [](QLineEdit& e) { QTest::keyClicks(&e, "brightnessgain"); },
         "brightness"},
        {"a longer program text refuses more", "brightnessgain",
         [](QLineEdit& e) {
             QTest::keyClick(&e, Qt::Key_End);
             QTest::keyClicks(&e, "x");
         },
         "brightnessgain"},
        {"a longer program text can be shortened", "brightnessgain",
         [](QLineEdit& e) {
             QTest::keyClick(&e, Qt::Key_End);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         "brightnessgai"},
        {"typing replaces the selection", "brightnessgain",
         [](QLineEdit& e) {
             e.selectAll();
             QTest::keyClicks(&e, "gain");
         },
         "gain"},
        {"typing in the middle stops at the limit", "abcdefghi",
         [](QLineEdit& e) {
             e.setCursorPosition(3);
             QTest::keyClicks(&e, "XY");
         },
         "abcXdefghi"},
        {"a paste keeps what fits", "xy",
         [](QLineEdit& e) {
             QTest::keyClick(&e, Qt::Key_End);
             Paste(e, "0123456789ABC");
         },
         "xy01234567"},
        {"a paste in the middle keeps what fits", "abcdefgh",
         [](QLineEdit& e) {
             e.setCursorPosition(4);
             Paste(e, "XYZ");
         },
         "abcdXYefgh"},
        {"a paste over the selection keeps what fits", "brightnessgain",
         [](QLineEdit& e) {
             e.selectAll();
             Paste(e, "0123456789ABC");
         },
         "0123456789"},
        {"a paste into a full field adds nothing", "0123456789", [](QLineEdit& e) { Paste(e, "more"); },
         "0123456789"},
        {"undo after deleting a long program text brings all of it back", "brightnessgain",
         [](QLineEdit& e) {
             e.selectAll();
             QTest::keyClick(&e, Qt::Key_Delete);
             Undo(e);
         },
         "brightnessgain"},
        {"undo after a paste that was cut to fit", "xy",
         [](QLineEdit& e) {
             QTest::keyClick(&e, Qt::Key_End);
             Paste(e, "0123456789ABC");
             Undo(e);
         },
         "xy"},
        {"undo of typing over a long program text, then redo", "brightnessgain",
         [](QLineEdit& e) {
             e.selectAll();
             QTest::keyClicks(&e, "gain");
             Undo(e);
             EXPECT_EQ(e.text(), "brightnessgain");
             QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
         },
         "gain"},
        {"the context menu's paste keeps what fits, and undo takes it back", "xy",
         [](QLineEdit& e) {
             QTest::keyClick(&e, Qt::Key_End);
             MenuPaste(e, "0123456789ABC");
             EXPECT_EQ(e.text(), "xy01234567");
             Undo(e);
         },
         "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LimitedDialog dialog;
        ASSERT_TRUE(test::ShowActive(dialog));
        dialog.edit.setFocus();
        SetEditText(&dialog.edit, c.start);
        EXPECT_EQ(dialog.edit.text(), c.start) << "the program's text stays whole";
        dialog.heard.clear();
        c.act(dialog.edit);
        EXPECT_EQ(dialog.edit.text(), c.result);
        // No text past the limit is ever reported, and the last report is
        // what the field holds.
        for (const QString& heard : dialog.heard)
            EXPECT_TRUE(heard.size() <= std::max<qsizetype>(kLimit, c.start.size())) << heard.toStdString();
        EXPECT_EQ(dialog.heard.empty() ? c.start : dialog.heard.back(), c.result);
    }
}

}  // namespace
}  // namespace qorv
