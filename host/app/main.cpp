// qorvstudio [FILE...]: the stand-in host.  Loads the plug-ins beside the
// program (or from --plugins), opens the files given and runs the window.
#include "host/app/app_folders.h"
#include "host/app/command_line.h"
#include "host/app/main_window.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <iostream>

namespace {

constexpr int kUsageError = 2;

std::string ProgramName(const char* argv0) {
    return std::filesystem::path(argv0).filename().string();
}

QString DefaultPluginFolder() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qorv::studio;
    const std::string program = ProgramName(argv[0]);
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.error.empty()) {
        std::cerr << program << ": " << line.error << "\n" << UsageText(program);
        return kUsageError;
    }
    if (line.help) {
        std::cout << UsageText(program);
        return 0;
    }
    // Checked before Qt, which would abort without a word that helps.
    if (const std::string reason = MissingDisplayReason(); !reason.empty()) {
        std::cerr << program << ": " << reason << "\n";
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QorvStudio"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qorvstudio/icons/qorvstudio.svg")));
    const QString folder =
        line.pluginFolder.empty() ? DefaultPluginFolder() : QString::fromStdString(line.pluginFolder);

    qorv::host::Host host(StudioConfig());
    const std::vector<std::string> failures = host.LoadFolder(folder.toStdString());
    for (const std::string& failure : failures)
        std::cerr << program << ": could not load " << failure << "\n";
    if (host.plugins().empty()) {
        const QString text = QStringLiteral(
                                 "No plug-in was found in %1.\nBuild them first, or name their "
                                 "folder with --plugins FOLDER.")
                                 .arg(folder);
        std::cerr << program << ": " << text.toStdString() << "\n";
        QMessageBox::critical(nullptr, QStringLiteral("QorvStudio"), text);
        return 1;
    }

    MainWindow window(host);
    window.show();
    // The files open once the window is up, so that progress and failures
    // have a window to belong to.
    QTimer::singleShot(0, &window, [&window, &line] {
        for (const std::string& file : line.files)
            window.OpenFile(QString::fromStdString(file));
    });
    return RunUntilClosed(window);
}
