// Access keys of the menus that the plug-ins name: one letter to an entry,
// none taken twice, literal ampersands kept.
#include "host/app/menu_mnemonics.h"
#include "tests/platform/qt_app.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace qorv::studio {
namespace {

struct MnemonicCase {
    std::vector<QString> entries;
    std::vector<QString> expected;
};

class MnemonicsTest : public ::testing::TestWithParam<MnemonicCase> {
  protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
};

TEST_P(MnemonicsTest, EachEntryGetsALetterOfItsOwn) {
    QMenu menu;
    for (const QString& entry : GetParam().entries)
        entry.isEmpty() ? menu.addSeparator() : menu.addAction(entry);
    GiveMnemonics(menu);
    std::vector<QString> texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator()) texts.push_back(action->text());
    EXPECT_EQ(texts, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MnemonicsTest,
    ::testing::Values(
        // The processors as they are listed: word starts first, then any letter.
        MnemonicCase{{"Histogram Mapping...", "Histogram Processing...", "Kernel Processing...",
                      "Pixel Processing...", "Redimension...", "Resample...", "", "&All Images"},
                     {"&Histogram Mapping...", "Histogram &Processing...", "&Kernel Processing...",
                      "P&ixel Processing...", "&Redimension...", "R&esample...", "&All Images"}},
        // Keys already given are kept and not given again.
        MnemonicCase{{"&Fit to Window", "FFT Viewer", "Image Stats", "&Inverted"},
                     {"&Fit to Window", "FFT &Viewer", "Image &Stats", "&Inverted"}},
        // A literal ampersand is no key; an entry without a free letter keeps its text.
        MnemonicCase{{MenuText("R&D Tools"), "R", "D"}, {"&R&&D Tools", "R", "&D"}}));

}  // namespace
}  // namespace qorv::studio
