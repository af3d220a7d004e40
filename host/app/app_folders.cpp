#include "host/app/app_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace qorv::studio {

namespace {
const char* const kFolderName = "qorvstudio";
const char* const kDefinitionsName = "definitions";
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

host::HostConfig StudioConfig() {
    host::HostConfig config;
    config.settingsFolder = SettingsFolder().toStdString();
    config.definitionFolder = DefinitionFolder().toStdString();
    QDir().mkpath(DefinitionFolder());
    return config;
}

}  // namespace qorv::studio
