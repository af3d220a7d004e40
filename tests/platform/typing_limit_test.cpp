// The length limit of an edit: it holds for what the user types, pastes and
// drops, never for the text that the program sets.
#include "platform/dialog.h"
#include "platform/edit_text.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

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
            EXPECT_TRUE(heard.size() <= kLimit || heard.size() < c.start.size()) << heard.toStdString();
        EXPECT_EQ(dialog.heard.empty() ? c.start : dialog.heard.back(), c.result);
    }
}

}  // namespace
}  // namespace qorv
