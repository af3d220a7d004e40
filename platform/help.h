// Compiled help of a plug-in: "<library folder>/<plug-in name>.chm" beside the
// library file holds one HTML page, table of contents first, which opens in a
// help window.
#pragma once

#include <QString>
#include <QWidget>

namespace qorv {

// The folder of the library that holds this code (the calling plug-in), or
// an empty text when it cannot be told.
QString LibraryFolder();

// "<library folder>/<name>.chm"; just "<name>.chm" when the folder is unknown.
QString HelpFilePath(const QString& pluginName);

// Shows the help file in a window that belongs to parent and closes with it.
// A file that cannot be read is reported in an error box; false then.
bool ShowCompiledHelp(QWidget* parent, const QString& pluginName);

}  // namespace qorv
