// The definition file list of the processing dialogs: filled sorted from
// the folder, and a save that adds a line never makes the remembered line
// name another file.
#include "plugins/common/widgets/definition_file_list.h"
#include "framework/core/file_utilities.h"
#include "framework/widgets/text_entry_dialog.h"
#include "plugins/common/definition_xml.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>

namespace qorv {
namespace {

namespace fs = std::filesystem;

DefinitionFileTexts Texts() {
    return {"<NEW THING>",    "thg",     "Save Thing",       "Name:",          "Overwrite?",
            "Unable to save", "Delete?", "Unable to delete", "Modified. Save?"};
}

class DefinitionFileListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureApplication();
        combo_ = std::make_unique<QComboBox>();
        folder_ = fs::temp_directory_path() / ("qorv_list_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        for (const char* name : {"delta", "Bravo", "alpha", "charlie 1.5"})
            std::ofstream(folder_ / (std::string(name) + ".thg")) << "x";
        std::ofstream(folder_ / "other.krn") << "x";
        list_.Attach(combo_.get(), nullptr);
        list_.Fill(folder_.string() + "/");
    }
    void TearDown() override { fs::remove_all(folder_); }

    QStringList Lines() const {
        QStringList lines;
        for (int line = 0; line < combo_->count(); ++line)
            lines << combo_->itemText(line);
        return lines;
    }

    fs::path folder_;
    std::unique_ptr<QComboBox> combo_;
    DefinitionFileList list_{Texts()};
};

TEST_F(DefinitionFileListTest, FillsSortedWithTheNewNameSelected) {
    EXPECT_EQ(Lines(), (QStringList{"<NEW THING>", "alpha", "Bravo", "charlie 1.5", "delta"}));
    EXPECT_TRUE(list_.IsNewSelected());
    EXPECT_EQ(list_.LoadedName(), "<NEW THING>");
}

TEST_F(DefinitionFileListTest, ASaveThatAddsALineKeepsTheRememberedLine) {
    combo_->setCurrentIndex(combo_->findText("Bravo"));
    list_.MarkSelectedLoaded();
    // The user picks another line while the loaded one is modified.
    combo_->setCurrentIndex(combo_->findText("delta"));
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Modified. Save?");
        box->button(QMessageBox::Yes)->click();
    });
    QString shownDuringQuestion;
    list_.QuerySaveModified(true, [&] {
        shownDuringQuestion = combo_->currentText();
        // A save under a new name adds its line above the remembered one.
        combo_->insertItem(1, "aardvark");
    });
    EXPECT_EQ(shownDuringQuestion, "Bravo");
    EXPECT_EQ(combo_->currentText(), "delta");
    list_.QuerySaveModified(false, [] { ADD_FAILURE() << "not modified: nothing to ask"; });
}

// A file named by the extension alone is the line of the empty name: it is
// listed, and kept selected across the question before it is left.
TEST_F(DefinitionFileListTest, TheEmptyNameIsALineOfItsOwn) {
    std::ofstream(folder_ / ".thg") << "x";
    list_.Fill(folder_.string() + "/");
    EXPECT_EQ(Lines(), (QStringList{"", "<NEW THING>", "alpha", "Bravo", "charlie 1.5", "delta"}));
    combo_->setCurrentIndex(combo_->findText("alpha"));
    list_.MarkSelectedLoaded();
    combo_->setCurrentIndex(0);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    list_.QuerySaveModified(true, [] { ADD_FAILURE() << "answered No"; });
    EXPECT_EQ(combo_->currentIndex(), 0);
    EXPECT_TRUE(list_.HasSelection());
}

// A file that bears the new name is a file like any other: its line is
// not the new definition's.
TEST_F(DefinitionFileListTest, AFileNamedLikeTheNewOneIsAFile) {
    std::ofstream(folder_ / "<NEW THING>.thg") << "x";
    list_.Fill(folder_.string() + "/");
    ASSERT_EQ(combo_->count(), 6);
    EXPECT_TRUE(list_.IsNewSelected());
    const int selected = combo_->currentIndex();
    int file = -1;
    for (int line = 0; line < combo_->count(); ++line)
        if (combo_->itemText(line) == "<NEW THING>" && line != selected) file = line;
    ASSERT_GE(file, 0);
    combo_->setCurrentIndex(file);
    EXPECT_FALSE(list_.IsNewSelected());
    EXPECT_EQ(list_.SelectedName(), "<NEW THING>");
    list_.SelectNew();
    EXPECT_EQ(combo_->currentIndex(), selected);
}

TEST_F(DefinitionFileListTest, DeleteRemovesTheFilesLine) {
    combo_->setCurrentIndex(combo_->findText("charlie 1.5"));
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(list_.Delete(folder_.string() + "/", "charlie 1.5"));
    EXPECT_FALSE(fs::exists(folder_ / "charlie 1.5.thg"));
    EXPECT_EQ(combo_->findText("charlie 1.5"), -1);
}

// Answers every modal window of a save as a person would: the text entry
// gets the name typed (or, when name is empty, the pre-filled text is
// taken as it stands) and OK; each message box is noted and answered.
class SaveDriver {
  public:
    SaveDriver(QString name, QMessageBox::StandardButton answer) : name_(std::move(name)), answer_(answer) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start();
    }
    QStringList asked;
    QString prefilled;

  private:
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked << box->text();
            QAbstractButton* button = box->button(answer_);
            (button != nullptr ? button : box->button(QMessageBox::Ok))->click();
            return;
        }
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("id%1").arg(text_entry_ids::kEntry));
        if (edit == nullptr) return;
        prefilled = edit->text();
        if (!name_.isEmpty()) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, name_);
        }
        QTest::mouseClick(modal->findChild<QAbstractButton*>("id1"), Qt::LeftButton);
    }

    QString name_;
    QMessageBox::StandardButton answer_;
    QTimer timer_;
};

// The save asks about the file of the typed name, not about the files that
// the name would match as a pattern.
TEST_F(DefinitionFileListTest, ASavedNameIsNoPattern) {
    for (const char* typed : {"*", "b*", "?elta", "****************x"}) {
        SaveDriver driver(typed, QMessageBox::No);
        const std::string folder = folder_.string() + "/";
        std::string written;
        EXPECT_TRUE(list_.Save(folder, "<NEW THING>", [&](const std::string& name) {
            written = name;
            return SaveDefinitionDocument(vtsys::DefinitionPath(folder, name, "thg"), "new");
        })) << typed;
        EXPECT_EQ(driver.asked, QStringList{}) << typed;
        EXPECT_EQ(written, typed);
        EXPECT_EQ(combo_->currentText(), typed);
    }
    SaveDriver driver("delta", QMessageBox::No);
    EXPECT_FALSE(list_.Save(folder_.string() + "/", "<NEW THING>", [](const std::string&) {
        ADD_FAILURE() << "answered No";
        return false;
    }));
    EXPECT_EQ(driver.asked, QStringList{"Overwrite?"});
}

// A file name that is no UTF-8 (Latin-1, as older systems wrote it) is
// shown as Latin-1 and still names its file: it is selected, saved over as
// it stands, and deleted.
TEST_F(DefinitionFileListTest, ANameThatIsNoUtf8NamesItsFile) {
    const std::string latin1 = "caf\xE9";
    std::ofstream(folder_ / (latin1 + ".thg")) << "old";
    const std::string folder = folder_.string() + "/";
    list_.Fill(folder);
    const QString shown = QStringLiteral("caf\u00E9");
    ASSERT_GE(combo_->findText(shown), 0) << Lines().join(",").toStdString();
    combo_->setCurrentIndex(combo_->findText(shown));
    EXPECT_EQ(list_.SelectedName(), latin1);
    EXPECT_FALSE(list_.IsNewSelected());
    list_.MarkSelectedLoaded();
    EXPECT_EQ(list_.LoadedName(), shown);

    SaveDriver driver("", QMessageBox::Yes);
    std::string written;
    EXPECT_TRUE(list_.Save(folder, latin1, [&](const std::string& name) {
        written = name;
        return SaveDefinitionDocument(vtsys::DefinitionPath(folder, name, "thg"), "new");
    }));
    EXPECT_EQ(driver.prefilled, shown);
    EXPECT_EQ(driver.asked, QStringList{"Overwrite?"});
    EXPECT_EQ(written, latin1) << "the same file, not a new one under the UTF-8 name";
    EXPECT_EQ(combo_->count(), 6) << Lines().join(",").toStdString();
    EXPECT_EQ(list_.SelectedName(), latin1);

    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(list_.Delete(folder, latin1));
    EXPECT_FALSE(fs::exists(folder_ / (latin1 + ".thg")));
    EXPECT_EQ(combo_->findText(shown), -1);
}

// Saving over a file that may not be written: the overwrite question is
// answered yes, the save fails with its message, and the file stays.
TEST_F(DefinitionFileListTest, AReadOnlyFileIsToldUnsavedAndKeptAsItWas) {
    const fs::path file = folder_ / "delta.thg";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    QStringList asked;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            asked << box->text();
            box->button(box->text() == "Overwrite?" ? QMessageBox::Yes : QMessageBox::Ok)->click();
            return;
        }
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("id%1").arg(text_entry_ids::kEntry));
        if (edit == nullptr || !edit->text().isEmpty()) return;
        QTest::keyClicks(edit, "delta");
        QTest::mouseClick(modal->findChild<QAbstractButton*>("id1"), Qt::LeftButton);
    });
    driver.start();
    const std::string folder = folder_.string() + "/";
    const bool saved = list_.Save(folder, "<NEW THING>", [&](const std::string& name) {
        return SaveDefinitionDocument(vtsys::DefinitionPath(folder, name, "thg"), "new");
    });
    driver.stop();
    EXPECT_FALSE(saved);
    EXPECT_EQ(asked, (QStringList{"Overwrite?", "Unable to save"}));
    std::ifstream in(file);
    std::string contents;
    in >> contents;
    EXPECT_EQ(contents, "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 5)
        << "no temporary file is left";
}

}  // namespace
}  // namespace qorv
