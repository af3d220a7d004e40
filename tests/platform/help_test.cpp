// Compiled help: the file beside the library, shown in a help window.
#include "platform/help.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QTextBrowser>

namespace qorv {
namespace {

TEST(HelpTest, TheFileBesideTheLibraryOpensInAHelpWindow) {
    test::EnsureApplication();
    // This code is linked into the test program, so its folder is the library folder.
    const QString path = HelpFilePath("QorvHelpTest");
    EXPECT_EQ(path, QCoreApplication::applicationDirPath() + "/QorvHelpTest.chm");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<h1>Contents</h1><ul><li><a href=\"#usage\">Usage</a></li></ul><h2 id=\"usage\">Usage</h2>");
    file.close();

    QDialog parent;
    EXPECT_TRUE(ShowCompiledHelp(&parent, "QorvHelpTest"));
    QFile::remove(path);
    const auto browsers = parent.findChildren<QTextBrowser*>();
    ASSERT_EQ(browsers.size(), 1);
    EXPECT_TRUE(browsers.front()->toPlainText().startsWith("Contents"));
    EXPECT_TRUE(browsers.front()->window()->isVisible());
    EXPECT_EQ(browsers.front()->window()->windowTitle(), "QorvHelpTest Help") << "a page without a title";
}

}  // namespace
}  // namespace qorv
