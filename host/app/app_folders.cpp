#include "host/app/app_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace qorv::studio {

namespace {
const char* const kFolderName = "qorvstudio";
const char* const kDefinitionsName = "definitions";
// Beside the program, where an installation puts the examples.
const char* const kInstalledExamples = "examples/definitions";
// Left in the definition folder once the examples were copied, so that an
// example the user deleted does not come back.
const char* const kExamplesMarker = ".examples-installed";
}  // namespace

QString SettingsFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(kFolderName);
}

QString DefinitionFolder() {
    return QDir(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                    .filePath(kFolderName))
        .filePath(kDefinitionsName);
}

QString ExampleDefinitionFolder() {
    QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(kInstalledExamples);
    if (QDir(installed).exists()) return installed;
    return QString::fromUtf8(QORV_EXAMPLE_DEFINITIONS);
}

int InstallExampleDefinitions(const QString& examples, const QString& definitions) {
    const QDir from(examples);
    const QDir to(definitions);
    if (!from.exists() || !to.exists() || to.exists(kExamplesMarker)) return 0;
    int copied = 0;
    for (const QString& name : from.entryList(QDir::Files, QDir::Name)) {
        if (to.exists(name)) continue;  // the user's own file of that name stays
        if (QFile::copy(from.filePath(name), to.filePath(name))) ++copied;
    }
    QFile marker(to.filePath(kExamplesMarker));
    if (marker.open(QIODevice::WriteOnly)) marker.write("The example definitions were copied here.\n");
    return copied;
}

host::HostConfig StudioConfig() {
    host::HostConfig config;
    config.settingsFolder = SettingsFolder().toStdString();
    config.definitionFolder = DefinitionFolder().toStdString();
    QDir().mkpath(DefinitionFolder());
    InstallExampleDefinitions(ExampleDefinitionFolder(), DefinitionFolder());
    return config;
}

}  // namespace qorv::studio
