// The editor rows of the user variables, driven by keys: a name longer than
// can be typed, as a definition file gives one, is stored whole again by an
// undo, as is the name before a paste that was cut to fit.
#include "plugins/common/widgets/variable_editor_rows.h"

#include "platform/dialog.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QLineEdit>
#include <QTest>

#include <array>
#include <string>

namespace qorv {
namespace {

class RowsDialog : public CDialog {
  public:
    explicit RowsDialog(UserVariables& variables) : rows(variables, 'g') {
        auto* layout = new QGridLayout(this);
        std::array<VariableRowControls, kUserVariableCount> controls{};
        std::array<VariableRowIds, kUserVariableCount> ids{};
        for (int row = 0; row < kUserVariableCount; ++row) {
            Row& widgets = widgets_[row];
            controls[row] = {&widgets.check, &widgets.name, &widgets.from, &widgets.to};
            const int first = kFirstId + 4 * row;
            ids[row] = {first, first + 1, first + 2, first + 3};
            layout->addWidget(&widgets.check, row, 0);
            layout->addWidget(&widgets.name, row, 1);
            layout->addWidget(&widgets.from, row, 2);
            layout->addWidget(&widgets.to, row, 3);
        }
        rows.Attach(controls, ids);
        rows.OnInitDialog();
        rows.Connect(QORV_DIALOG_MESSAGE_MAP(), [this] { rows.Show(); });
        rows.Show();
    }

    QLineEdit& Name(int row) { return widgets_[row].name; }

    VariableEditorRows rows;

  private:
    static constexpr int kFirstId = 10172;
    struct Row {
        QCheckBox check;
        QLineEdit name, from, to;
    };
    std::array<Row, kUserVariableCount> widgets_;
};

TEST(VariableEditorRows, UndoStoresTheWholeNameBack) {
    test::EnsureApplication();
    UserVariables variables;
    ResetVariables(variables);
    variables[0] = {true, "brightnessgain", 0.0, 1.0, 0.5};  // as a file gave it
    RowsDialog dialog(variables);
    ASSERT_TRUE(test::ShowActive(dialog));
    QLineEdit& name = dialog.Name(0);
    EXPECT_EQ(name.text(), "brightnessgain") << "shown whole";
    name.setFocus();

    name.selectAll();
    QTest::keyClick(&name, Qt::Key_Delete);
    EXPECT_EQ(variables[0].name, "");
    QTest::keyClick(&name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(name.text(), "brightnessgain");
    EXPECT_EQ(variables[0].name, "brightnessgain");

    QTest::keyClick(&name, Qt::Key_End);
    for (int removed = 0; removed < 8; ++removed)
        QTest::keyClick(&name, Qt::Key_Backspace);
    EXPECT_EQ(variables[0].name, "bright");
    QApplication::clipboard()->setText(QStringLiteral("nessgain"));
    QTest::keyClick(&name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(variables[0].name, "brightness") << "the paste cut to fit";
    QTest::keyClick(&name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(variables[0].name, "bright") << "the paste undone";
}

}  // namespace
}  // namespace qorv
