// How a loaded plug-in shows in the window: its icon from its own icon
// resources, its about page, and the file extensions of a format.
#pragma once

#include "host/core/plugin_library.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

namespace qorv::studio {

// The plug-in's icon, or a null icon when it gives none.
QIcon PluginIcon(const host::PluginLibrary& plugin);

// The plug-in's about page (HTML), empty when it has none.
QString AboutPage(const host::PluginLibrary& plugin);
void ShowAboutPage(QWidget* parent, const host::PluginLibrary& plugin);

// A format's extensions in lower case, its default extension first.
QStringList FormatExtensions(const host::PluginLibrary& format);

}  // namespace qorv::studio
