// The text-entry dialog run modally and typed into.
#include "framework/widgets/text_entry_dialog.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace qorv {
namespace {

using namespace text_entry_ids;

TEST(TextEntryDialog, TypedTextUpToTheLimitComesBackAfterOk) {
    test::EnsureApplication();
    CTextEntryDialog dialog("Save Kernel", "Enter a name for this kernel:", 8);
    dialog.text = "old";
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Save Kernel");
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("id%1").arg(kPrompt))->text(),
                  "Enter a name for this kernel:");
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("id%1").arg(kEntry));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "old");
        EXPECT_EQ(dialog.focusWidget(), edit);
        QTest::keyClicks(edit, "blur 1.5 and more");  // replaces the selected text
        EXPECT_EQ(edit->text(), "blur 1.5");
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("id1"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.text, "blur 1.5");
}

TEST(TextEntryDialog, TheOfferedTextStaysWholePastTheLimit) {
    test::EnsureApplication();
    const QString offered = "Brightness and gain for the evening light pictures";
    CTextEntryDialog dialog("Save Pixel Map", "Enter a name for this pixel map:", 40);
    dialog.text = offered;
    QTimer::singleShot(0, [&] {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("id%1").arg(kEntry));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), offered);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(dialog.text, offered);
}

TEST(TextEntryDialog, CancelLeavesTheTextEmpty) {
    test::EnsureApplication();
    CTextEntryDialog dialog("Save", "Name:", 40);
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("id%1").arg(kEntry)), "typed");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_TRUE(dialog.text.isEmpty());
}

}  // namespace
}  // namespace qorv
