// The dialog base: the modal run, its guard against exceptions, and the
// notification rules of the message map, driven by real input events.
#include "platform/dialog.h"
#include "framework/widgets/image_button.h"
#include "platform/button.h"
#include "platform/control_id.h"
#include "platform/edit_text.h"
#include "platform/message_box.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorv {
namespace {

constexpr int kIdEdit = 10;
constexpr int kIdButton = 11;
constexpr int kSliderMaximum = 100;

enum class FailIn { Nowhere, InitDialog, ClickHandler, OnOK };

// A dialog with one control of each kind, which logs every notification.
class LoggingDialog : public CDialog {
  public:
    explicit LoggingDialog(FailIn failIn = FailIn::Nowhere) : failIn_(failIn) {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* control : std::initializer_list<QWidget*>{&edit, &notes, &button, &imageButton, &combo,
                                                                &slider, &ok, &cancel}) {
            layout->addWidget(control);
        }
        button.setText("Button");
        button.setCheckable(true);
        imageButton.setText("Image");
        ok.setText("OK");
        cancel.setText("Cancel");
        combo.addItems({"one", "two", "three"});
        slider.setOrientation(Qt::Horizontal);
        slider.setRange(0, kSliderMaximum);

        MapTextChange(&edit, [this] { log.push_back("text:" + edit.text().toStdString()); });
        MapTextChange(&notes, [this] { log.push_back("notes:" + notes.toPlainText().toStdString()); });
        MapFocusLost(&edit, [this] { log.push_back("focus lost"); });
        MapClick(&button, [this] {
            log.push_back("click");
            if (failIn_ == FailIn::ClickHandler) throw std::runtime_error("click failed");
        });
        MapClick(&imageButton, [this] { log.push_back("image click"); });
        MapSelChange(&combo, [this] { log.push_back("selchange:" + std::to_string(combo.currentIndex())); });
        MapScroll(&slider, [this](int /*action*/, int position) {
            log.push_back("scroll:" + std::to_string(position));
        });
    }

    QLineEdit edit;
    QPlainTextEdit notes;
    CButton button;
    CImageButton imageButton;
    QComboBox combo;
    QSlider slider;
    CButton ok;
    CButton cancel;
    QString text;  // the value exchanged with the edit

    void MapFocusLostForTest(QWidget* control, std::function<void()> handler) {
        MapFocusLost(control, std::move(handler));
    }
    std::vector<std::string> log;

  protected:
    void OnInitDialog() override {
        CDialog::OnInitDialog();
        if (failIn_ == FailIn::InitDialog) throw std::runtime_error("init failed");
    }

    void DoDataExchange(DataExchange& exchange) override {
        exchange.Control(&edit, kIdEdit);
        exchange.Control(&button, kIdButton);
        exchange.Control(&ok, kIdOk);
        exchange.Control(&cancel, kIdCancel);
        exchange.Text(&edit, text);
    }

    void OnOK() override {
        if (failIn_ == FailIn::OnOK) throw std::logic_error("ok failed");
        CDialog::OnOK();
    }

  private:
    FailIn failIn_;
};

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override { test::EnsureApplication(); }

    // Runs the dialog modally; once it is on screen and active, act runs.
    static int RunModal(CDialog& dialog, const std::function<void()>& act) {
        QTimer::singleShot(0, &dialog, [&dialog, act] {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            act();
        });
        return dialog.DoModal();
    }
};

TEST_F(DialogTest, HandlerExceptionEndsTheRunAndComesOutOfDoModal) {
    struct Case {
        FailIn failIn;
        const char* message;
    };
    for (const Case& c : {Case{FailIn::InitDialog, "init failed"}, Case{FailIn::ClickHandler, "click failed"},
                          Case{FailIn::OnOK, "ok failed"}}) {
        SCOPED_TRACE(c.message);
        LoggingDialog dialog(c.failIn);
        bool acted = false;
        std::string caught;
        try {
            RunModal(dialog, [&] {
                acted = true;
                QTest::mouseClick(&dialog.button, Qt::LeftButton);
                if (dialog.isVisible()) QTest::mouseClick(&dialog.ok, Qt::LeftButton);
            });
        } catch (const std::exception& failure) {
            caught = failure.what();
        }
        EXPECT_EQ(caught, c.message);
        EXPECT_FALSE(dialog.isVisible());
        // A failing initialisation never starts the run.
        EXPECT_EQ(acted, c.failIn != FailIn::InitDialog);
    }

    // The failure is not kept for the next run.
    LoggingDialog dialog(FailIn::ClickHandler);
    EXPECT_THROW(RunModal(dialog, [&] { QTest::mouseClick(&dialog.button, Qt::LeftButton); }),
                 std::runtime_error);
    EXPECT_EQ(RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), kIdCancel);
}

TEST_F(DialogTest, OkExchangesTheDataAndCancelDoesNot) {
    LoggingDialog dialog;
    dialog.text = "start";
    const int ok = RunModal(dialog, [&] {
        EXPECT_EQ(dialog.edit.text(), "start");
        dialog.edit.selectAll();
        QTest::keyClicks(&dialog.edit, "typed");
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, kIdOk), Qt::LeftButton);
    });
    EXPECT_EQ(ok, kIdOk);
    EXPECT_EQ(dialog.text, "typed");

    const int cancel = RunModal(dialog, [&] {
        QTest::keyClicks(&dialog.edit, "more");
        QTest::mouseClick(FindControl<QAbstractButton>(&dialog, kIdCancel), Qt::LeftButton);
    });
    EXPECT_EQ(cancel, kIdCancel);
    EXPECT_EQ(dialog.text, "typed");
}

TEST_F(DialogTest, ProgramStateChangesAreSilentAndUserActionsAreReported) {
    LoggingDialog dialog;
    ASSERT_TRUE(test::ShowActive(dialog));
    dialog.button.setFocus();  // away from the edit, whose focus lost is logged
    dialog.log.clear();

    dialog.button.setChecked(true);
    dialog.button.setDown(true);
    dialog.button.setDown(false);
    dialog.imageButton.SetCheck(true);
    dialog.combo.setCurrentIndex(1);
    dialog.slider.setValue(40);
    dialog.slider.setRange(0, kSliderMaximum / 2);
    dialog.slider.setValue(30);
    dialog.slider.setRange(0, kSliderMaximum);
    EXPECT_TRUE(dialog.log.empty());

    QTest::mouseClick(&dialog.button, Qt::LeftButton);
    QTest::keyClick(&dialog.combo, Qt::Key_Down);
    QTest::keyClick(&dialog.slider, Qt::Key_Right);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"click", "selchange:2", "scroll:31"}));
    EXPECT_FALSE(dialog.button.isChecked());
}

TEST_F(DialogTest, TextChangeIsReportedForEverySettingEvenOfTheSameText) {
    LoggingDialog dialog;
    ASSERT_TRUE(test::ShowActive(dialog));

    SetEditText(&dialog.edit, "abc");
    SetEditText(&dialog.edit, "abc");
    SetEditText(&dialog.edit, "abd");
    dialog.text = "abd";
    dialog.UpdateData(false);  // the data exchange sets the same text again
    QTest::keyClicks(&dialog.edit, "!");
    SetEditText(&dialog.notes, "line");
    SetEditText(&dialog.notes, "line");
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"text:abc", "text:abc", "text:abd", "text:abd",
                                                    "text:abd!", "notes:line", "notes:line"}));
}

TEST_F(DialogTest, FocusLostComesBeforeTheClickThatTookTheFocus) {
    LoggingDialog dialog;
    ASSERT_TRUE(test::ShowActive(dialog));
    for (QAbstractButton* target :
         std::initializer_list<QAbstractButton*>{&dialog.button, &dialog.imageButton}) {
        dialog.edit.setFocus();
        ASSERT_TRUE(dialog.edit.hasFocus());
        dialog.log.clear();
        QTest::mouseClick(target, Qt::LeftButton);
        EXPECT_EQ(dialog.log.size(), 2u);
        EXPECT_EQ(dialog.log.front(), "focus lost");
        EXPECT_TRUE(target->hasFocus());
    }
}

// Enter in a field whose value is taken when it is left takes it the same
// way and leaves the dialog open; elsewhere Enter presses the default button.
TEST_F(DialogTest, EnterInAFocusLostFieldTakesItsValueAndPressesNoButton) {
    LoggingDialog dialog;
    const int result = RunModal(dialog, [&] {
        dialog.edit.setFocus();
        dialog.log.clear();
        QTest::keyClicks(&dialog.edit, "1");
        QTest::keyClick(&dialog.edit, Qt::Key_Return);
        QTest::keyClick(&dialog.edit, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(dialog.log, (std::vector<std::string>{"text:1", "focus lost", "focus lost"}));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.edit.hasFocus());
        dialog.combo.setFocus();
        QTest::keyClick(&dialog.combo, Qt::Key_Return);
    });
    EXPECT_EQ(result, kIdOk);
    EXPECT_EQ(dialog.text, "1");
}

// Enter on a focused push button presses that button, toggles included,
// also when the form made it no auto-default button as the image buttons
// are; OK is the default that Enter presses elsewhere.
TEST_F(DialogTest, EnterOnAFocusedButtonPressesThatButton) {
    struct Case {
        const char* name;
        Qt::Key key;
        std::vector<std::string> heard;
        bool staysOpen;
    };
    // In the order of the buttons below.
    const std::vector<Case> cases = {
        {"image button", Qt::Key_Return, {"image click"}, true},
        {"toggle, keypad Enter", Qt::Key_Enter, {"click"}, true},
        {"Cancel", Qt::Key_Return, {}, false},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.name);
        LoggingDialog dialog;
        for (QPushButton* button : std::initializer_list<QPushButton*>{&dialog.imageButton, &dialog.button,
                                                                       &dialog.cancel, &dialog.ok})
            button->setAutoDefault(false);
        QPushButton* target =
            std::array<QPushButton*, 3>{&dialog.imageButton, &dialog.button, &dialog.cancel}[index];
        bool open = false;
        const int result = RunModal(dialog, [&] {
            target->setFocus();
            dialog.log.clear();
            QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            open = dialog.isVisible();
            if (open) QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.log, c.heard);
        EXPECT_EQ(open, c.staysOpen);
        EXPECT_EQ(result, kIdCancel) << "OK was not pressed";
        if (target == &dialog.button) {
            EXPECT_TRUE(dialog.button.isChecked());
        }
    }
}

// A handler that Enter runs and that shows a message runs once: the focus
// that the message box takes from the field is not a second report.
TEST_F(DialogTest, EnterRunsAFocusLostHandlerOnceAlsoWhenItShowsAMessage) {
    LoggingDialog dialog;
    int runs = 0;
    dialog.MapFocusLostForTest(&dialog.edit, [&] {
        ++runs;
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        });
        ShowMessage(&dialog, QStringLiteral("Refused!"));
        dialog.edit.setFocus();
    });
    RunModal(dialog, [&] {
        dialog.edit.setFocus();
        QTest::keyClick(&dialog.edit, Qt::Key_Return);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
}

// An Apply that disables itself and enables OK, as a processor's does,
// before an edit whose leaving is reported and Cancel.
class SelfDisablingDialog : public CDialog {
  public:
    SelfDisablingDialog() {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* control : std::initializer_list<QWidget*>{&apply, &edit, &cancel, &ok})
            layout->addWidget(control);
        SetControlId(&ok, kIdOk);
        SetControlId(&cancel, kIdCancel);
        ok.setEnabled(false);
        MapClick(&apply, [this] {
            apply.setEnabled(false);
            ok.setEnabled(true);
        });
        MapFocusLost(&edit, [this] { ++editLeft; });
    }

    CImageButton apply;
    QLineEdit edit;
    CImageButton cancel;
    CImageButton ok;
    int editLeft = 0;
};

TEST_F(DialogTest, AButtonThatDisablesItselfHandsTheFocusToTheDefaultButton) {
    SelfDisablingDialog dialog;
    const int result = RunModal(dialog, [&] {
        dialog.apply.setFocus();
        QTest::keyClick(&dialog.apply, Qt::Key_Space);
        EXPECT_FALSE(dialog.apply.isEnabled());
        EXPECT_EQ(dialog.editLeft, 0) << "the edit never had the focus for the user";
        if (!dialog.ok.hasFocus()) {
            ADD_FAILURE() << "the focus is not on OK";
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result, kIdOk);
}

TEST_F(DialogTest, DestroyingTheDialogReportsNoFocusLost) {
    int reports = 0;
    {
        LoggingDialog dialog;
        ASSERT_TRUE(test::ShowActive(dialog));
        dialog.edit.setFocus();
        // The edit is destroyed with the focus, after the members the
        // handlers use.
        dialog.MapFocusLostForTest(&dialog.edit, [&reports] { ++reports; });
    }
    EXPECT_EQ(reports, 0);
}

}  // namespace
}  // namespace qorv
