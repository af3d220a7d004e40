// The check-tree model's spreading of ticks, and the combo box that shows
// it: face text, tooltip, and ticks made in its drop-down tree.
#include "framework/widgets/check_tree_combo_box.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <utility>
#include <vector>

namespace qorv {
namespace {

using Calls = std::vector<std::pair<int, int>>;

struct Fixture {
    CheckTreeModel model;
    Calls calls;
    Fixture() {
        for (int key : {1, 2, 3})
            model.AddItem(std::string(1, char('A' + key - 1)), key, 1);
        model.callback = [this](int key, int ticked) { calls.emplace_back(key, ticked); };
    }
};

TEST(CheckTreeModel, RootTicksAllAndAParentFollowsItsChildren) {
    Fixture tree;
    tree.model.SetItemTicked(0, 1);
    EXPECT_EQ(tree.calls, (Calls{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 1}}));
    EXPECT_EQ(tree.model.ItemsText(), "<ALL>");
    tree.calls.clear();
    tree.model.SetItemTicked(2, 0);
    EXPECT_EQ(tree.calls, (Calls{{2, 0}, {0, 0}}));
    EXPECT_EQ(tree.model.IsItemTicked(0), 0);
    EXPECT_EQ(tree.model.ItemsText(), "A, C");
    EXPECT_EQ(tree.model.IsItemTicked(99), 0);
}

TEST(CheckTreeModel, EmptyTexts) {
    CheckTreeModel empty;
    EXPECT_EQ(empty.ItemsText(), "");
    Fixture tree;
    EXPECT_EQ(tree.model.ItemsText(), "");  // nothing ticked
}

TEST(CheckTreeComboBox, TooltipIsCutAndTheTreeTicksTheModel) {
    test::EnsureApplication();
    CCheckTreeComboBox combo;
    const QString longName(1200, QChar('x'));
    combo.AddItem(longName, 1, 1);
    combo.AddItem("Green", 2, 1);
    std::vector<int> reported;
    combo.model().callback = [&](int key, int) { reported.push_back(key); };
    combo.SetItemTicked(1, true);
    EXPECT_EQ(combo.toolTip(), QString(997, QChar('x')) + "...");
    ASSERT_TRUE(test::ShowActive(combo));

    QTest::keyClick(&combo, Qt::Key_F4);
    ASSERT_TRUE(combo.IsDroppedDown());
    EXPECT_TRUE(combo.toolTip().isEmpty());
    CCheckTreePopup* tree = combo.popup();
    QTreeWidgetItem* green = tree->topLevelItem(0)->child(1);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "<ALL>");
    EXPECT_EQ(green->checkState(0), Qt::Unchecked);
    reported.clear();
    green->setCheckState(0, Qt::Checked);  // as a click on its box does
    EXPECT_EQ(combo.IsItemTicked(2), 1);
    EXPECT_EQ(combo.IsItemTicked(0), 1);  // all children ticked
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(reported, (std::vector<int>{2, 0}));
    QTest::keyClick(tree, Qt::Key_Escape);
    EXPECT_FALSE(combo.IsDroppedDown());
    EXPECT_EQ(combo.ItemsText(), "<ALL>");
    EXPECT_EQ(combo.toolTip(), "<ALL>");
}

// While the tree is open, a press anywhere outside it closes it (Qt then
// hands the press on to the control under the mouse where the platform can
// grab the mouse); a click on the face closes it and does not open it again.
TEST(CheckTreeComboBox, APressOutsideTheTreeClosesIt) {
    test::EnsureApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QPushButton("Other", &window);
    auto* combo = new CCheckTreeComboBox(&window);
    layout->addWidget(other);  // above the face: the tree opens below it
    layout->addWidget(combo);
    combo->AddItem("Red", 1, 1);
    ASSERT_TRUE(test::ShowActive(window));
    // The press and the release come apart, as from a hand.
    const auto clickAt = [&](QWidget* control) {
        const QPoint at = control->geometry().center();
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    clickAt(combo);
    ASSERT_TRUE(combo->IsDroppedDown());
    clickAt(combo);
    EXPECT_FALSE(combo->IsDroppedDown());
    clickAt(combo);
    ASSERT_TRUE(combo->IsDroppedDown());
    clickAt(other);
    EXPECT_FALSE(combo->IsDroppedDown());
}

}  // namespace
}  // namespace qorv
