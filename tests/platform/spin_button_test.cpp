// The spin control: every change of its number, however the user makes it,
// reaches the buddy edit's text-change handler once, as typing does.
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
constexpr int kStart = 48;

// A spin control and a button to leave it for, with the buddy's text
// changes logged as a dialog hears them.
class SpinDialog : public CDialog {
  public:
    SpinDialog() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&spin);
        layout->addWidget(&other);
        spin.setRange(kMinimum, kMaximum);
        spin.setValue(kStart);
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

TEST_F(SpinButtonTest, EveryChangeOfTheNumberReachesTheBuddyOnce) {
    struct Case {
        const char* name;
        std::function<void(SpinDialog&)> act;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"up arrow three times",
         [](SpinDialog& d) {
             for (int click = 0; click < 3; ++click)
                 ClickSpinArrow(d.spin, SpinArrow::Up);
         },
         {"49", "50", "51"}},
        {"down arrow", [](SpinDialog& d) { ClickSpinArrow(d.spin, SpinArrow::Down); }, {"47"}},
        {"Up twice, Down once",
         [](SpinDialog& d) {
             QTest::keyClick(&d.spin, Qt::Key_Up);
             QTest::keyClick(&d.spin, Qt::Key_Up);
             QTest::keyClick(&d.spin, Qt::Key_Down);
         },
         {"49", "50", "49"}},
        {"wheel up two notches, down one",
         [](SpinDialog& d) {
             TurnWheel(d.spin, 2);
             TurnWheel(d.spin, -1);
         },
         {"50", "49"}},
        {"Up at the maximum changes nothing",
         [](SpinDialog& d) {
             d.spin.setValue(kMaximum);
             d.log.clear();
             QTest::keyClick(&d.spin, Qt::Key_Up);
         },
         {}},
        {"typed digits, each once",
         [](SpinDialog& d) {
             d.spin.Buddy()->selectAll();
             QTest::keyClicks(&d.spin, "73");
         },
         {"7", "73"}},
        {"a refused 0 put back when the field is left",
         [](SpinDialog& d) {
             d.spin.Buddy()->selectAll();
             QTest::keyClicks(&d.spin, "0");
             QTest::keyClick(&d.spin, Qt::Key_Tab);
         },
         {"0", "48"}},
        {"a refused 0 put back by Enter",
         [](SpinDialog& d) {
             d.spin.Buddy()->selectAll();
             QTest::keyClicks(&d.spin, "0");
             QTest::keyClick(&d.spin, Qt::Key_Return);
         },
         {"0", "48"}},
        {"the program's number", [](SpinDialog& d) { d.spin.setValue(kMinimum); }, {"1"}},
        {"the program's text, as the edit reports it",
         [](SpinDialog& d) { SetEditText(d.spin.Buddy(), QStringLiteral("12")); },
         {"12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpinDialog dialog;
        ASSERT_TRUE(test::ShowActive(dialog));
        dialog.spin.setFocus();
        dialog.log.clear();
        c.act(dialog);
        EXPECT_EQ(dialog.log, c.heard);
        EXPECT_EQ(dialog.spin.Buddy()->text(), QString::number(dialog.spin.value()));
    }
}

TEST_F(SpinButtonTest, TheBuddyIsTheOnlyEditAndShowsNoThousandsSeparator) {
    SpinDialog dialog;
    dialog.spin.setRange(kMinimum, 32767);
    dialog.spin.setValue(32767);
    EXPECT_EQ(dialog.spin.findChildren<QLineEdit*>().size(), 1);
    EXPECT_EQ(dialog.spin.findChild<QLineEdit*>(), dialog.spin.Buddy());
    EXPECT_EQ(dialog.spin.Buddy()->text(), "32767");
}

}  // namespace
}  // namespace qorv
