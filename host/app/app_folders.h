// Where QorvStudio keeps its files: the plug-ins' settings in the XDG config
// folder and the definition files (kernels, pixel maps, tone curves) in the
// XDG data folder, which is made when missing.
#pragma once

#include "host/core/host.h"

#include <QString>

namespace qorv::studio {

QString SettingsFolder();
QString DefinitionFolder();

// The host configuration for these folders; creates the definition folder.
host::HostConfig StudioConfig();

}  // namespace qorv::studio
