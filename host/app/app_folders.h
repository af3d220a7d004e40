// Where QorvStudio keeps its files: the plug-ins' settings in the XDG config
// folder and the definition files (kernels, pixel maps, tone curves) in the
// XDG data folder, which is made when missing and given the example
// definitions.
#pragma once

#include "host/core/host.h"

#include <QString>

namespace qorv::studio {

QString SettingsFolder();
QString DefinitionFolder();
// The example definitions: beside the program when they were installed
// there, else those of the source tree the program was built from.
QString ExampleDefinitionFolder();

// Copies the files of the examples folder into the definition folder, once:
// a file of the same name that is there already is kept, and after the
// first copy nothing is copied again.  The number of files copied.
int InstallExampleDefinitions(const QString& examples, const QString& definitions);

// The host configuration for these folders; creates the definition folder.
host::HostConfig StudioConfig();

}  // namespace qorv::studio
