// The spin control: it sets its buddy's number only when the user spins it,
// and that change reaches the buddy's text-change handler once, as typing
// does; nothing else rewrites what the field shows.
#include "platform/spin_button.h"
#include "platform/dialog.h"
#include "platform/edit_text.h"
#include "tests/platform/qt_app.h"
#include "tests/support/spin_input.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <string>
#include <vector>

namespace qorv {
namespace {

constexpr int kMinimum = 1;
constexpr int kMaximum = 100;
constexpr const char* kStart = "48";

// A spin control and a button to leave it for, with the buddy's text
// changes logged as a dialog hears them.
class SpinDialog : public CDialog {
  public:
    SpinDialog() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&spin);
        layout->addWidget(&other);
        spin.setRange(kMinimum, kMaximum);
        SetEditText(spin.Buddy(), QString::fromUtf8(kStart));
        MapTextChange(spin.Buddy(), [this] { log.push_back(spin.Buddy()->text().toStdString()); });
    }

    CSpinButton spin;
    QPushButton other{"Other"};
    std::vector<std::string> log;
};

using test_support::ClickSpinArrow;
using test_support::SpinArrow;
using test_support::TurnWheel;

class SpinButtonTest : public ::testing::Test {
  protected:
    void SetUp() override { test::EnsureApplication(); }
};

void Retype(SpinDialog& dialog, const char* text) {
    dialog.spin.Buddy()->selectAll();
    QTest::keyClick(&dialog.spin, Qt::Key_Delete);
    QTest::keyClicks(&dialog.spin, text);
    dialog.log.clear();
}

TEST_F(SpinButtonTest, OnlyTheUsersStepsAndTypingChangeTheField) {
    struct Case {
        const char* name;
        std::function<void(SpinDialog&)> act;
        std::vector<std::string> heard;
        const char* shown;
    };
    const auto leave = [](SpinDialog& d) { QTest::keyClick(&d.spin, Qt::Key_Tab); };
    const std::vector<Case> cases = {
        {"up arrow three times",
         [](SpinDialog& d) {
             for (int click = 0; click < 3; ++click)
                 ClickSpinArrow(d.spin, SpinArrow::Up);
         },
         {"49", "50", "51"},
         "51"},
        {"down arrow", [](SpinDialog& d) { ClickSpinArrow(d.spin, SpinArrow::Down); }, {"47"}, "47"},
        {"Up twice, Down once",
         [](SpinDialog& d) {
             QTest::keyClick(&d.spin, Qt::Key_Up);
             QTest::keyClick(&d.spin, Qt::Key_Up);
             QTest::keyClick(&d.spin, Qt::Key_Down);
         },
         {"49", "50", "49"},
         "49"},
        {"wheel up two notches, down one",
         [](SpinDialog& d) {
             TurnWheel(d.spin, 2);
             TurnWheel(d.spin, -1);
         },
         {"50", "49"},
         "49"},
        {"Up at the maximum changes nothing",
         [](SpinDialog& d) {
             Retype(d, "100");
             QTest::keyClick(&d.spin, Qt::Key_Up);
         },
         {},
         "100"},
        {"typed digits, each once",
         [](SpinDialog& d) {
             d.spin.Buddy()->selectAll();
             QTest::keyClicks(&d.spin, "73");
         },
         {"7", "73"},
         "73"},
        {"a typed 0 stays when the field is left",
         [&](SpinDialog& d) {
             Retype(d, "0");
             leave(d);
         },
         {},
         "0"},
        {"a typed 0 stays at Enter",
         [](SpinDialog& d) {
             Retype(d, "0");
             QTest::keyClick(&d.spin, Qt::Key_Return);
         },
         {},
         "0"},
        {"an emptied field stays empty when left",
         [&](SpinDialog& d) {
             Retype(d, "");
             leave(d);
         },
         {},
         ""},
        {"a number past the range stays when left",
         [&](SpinDialog& d) {
             Retype(d, "40000");
             leave(d);
         },
         {},
         "40000"},
        {"a step down from past the range lands on the maximum",
         [](SpinDialog& d) {
             Retype(d, "40000");
             ClickSpinArrow(d.spin, SpinArrow::Down);
             ClickSpinArrow(d.spin, SpinArrow::Down);
         },
         {"100", "99"},
         "99"},
        {"a step up from past the range lands on the maximum",
         [](SpinDialog& d) {
             Retype(d, "268435456");
             QTest::keyClick(&d.spin, Qt::Key_Up);
         },
         {"100"},
         "100"},
        {"a step up from below the range lands on the minimum",
         [](SpinDialog& d) {
             Retype(d, "-5");
             TurnWheel(d.spin, 1);
         },
         {"1"},
         "1"},
        {"a step from an empty field lands on the minimum",
         [](SpinDialog& d) {
             Retype(d, "");
             QTest::keyClick(&d.spin, Qt::Key_Down);
         },
         {"1"},
         "1"},
        {"the program's text past the range, as the edit reports it",
         [&](SpinDialog& d) {
             SetEditText(d.spin.Buddy(), QStringLiteral("65535"));
             leave(d);
         },
         {"65535"},
         "65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpinDialog dialog;
        ASSERT_TRUE(test::ShowActive(dialog));
        dialog.spin.setFocus();
        dialog.log.clear();
        c.act(dialog);
        EXPECT_EQ(dialog.log, c.heard);
        EXPECT_EQ(dialog.spin.Buddy()->text().toStdString(), c.shown);
    }
}

TEST_F(SpinButtonTest, TheBuddyIsTheOnlyEditAndShowsNoThousandsSeparator) {
    SpinDialog dialog;
    dialog.spin.setRange(kMinimum, 32767);
    SetEditText(dialog.spin.Buddy(), QStringLiteral("32766"));
    dialog.spin.stepBy(1);
    EXPECT_EQ(dialog.spin.findChildren<QLineEdit*>().size(), 1);
    EXPECT_EQ(dialog.spin.findChild<QLineEdit*>(), dialog.spin.Buddy());
    EXPECT_EQ(dialog.spin.Buddy()->text(), "32767");
}

}  // namespace
}  // namespace qorv
