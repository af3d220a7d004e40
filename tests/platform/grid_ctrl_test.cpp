// The grid: row 0 and column 0 are the fixed headers, the cells begin at (1, 1).
#include "platform/grid_ctrl.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QHeaderView>

namespace qorv {
namespace {

TEST(GridCtrlTest, FixedRowAndColumnAreTheHeaders) {
    test::EnsureApplication();
    CGridCtrl grid;
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetRowCount(6);
    grid.SetColumnCount(6);
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.rowCount(), 5);

    grid.SetItemText(0, 3, "3");
    grid.SetItemText(2, 0, "2");
    grid.SetItemText(1, 1, "0.5");
    grid.SetItemText(0, 0, "corner");
    grid.SetItemText(6, 1, "outside");
    EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), "3");
    EXPECT_EQ(grid.verticalHeaderItem(1)->text(), "2");
    EXPECT_EQ(grid.item(0, 0)->text(), "0.5");
    EXPECT_EQ(grid.GetItemText(1, 1), "0.5");
    EXPECT_TRUE(grid.GetItemText(0, 0).isEmpty());
    EXPECT_TRUE(grid.GetItemText(6, 1).isEmpty());

    grid.SetItemReadOnly(1, 1, true);
    EXPECT_TRUE(grid.IsItemReadOnly(1, 1));
    grid.SetItemReadOnly(1, 1, false);
    EXPECT_FALSE(grid.IsItemReadOnly(1, 1));
    grid.SetItemBkColour(1, 1, QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(grid.item(0, 0)->background().color(), QColor(0xC0, 0xFF, 0xC0));

    grid.SetDefCellWidth(46);
    grid.SetColumnWidth(0, 24);
    EXPECT_EQ(grid.columnWidth(4), 46);
    EXPECT_EQ(grid.verticalHeader()->width(), 24);

    // Shrinking keeps the cells that remain.
    grid.SetRowCount(2);
    EXPECT_EQ(grid.GetItemText(1, 1), "0.5");
    EXPECT_TRUE(grid.GetItemText(2, 1).isEmpty());
}

}  // namespace
}  // namespace qorv
