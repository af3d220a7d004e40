// One update of a spectrum viewer instance: the spectrum of each channel of
// the colour image, or of the mono image, scaled as the settings say and
// written into the output.
#pragma once

#include "viewers/spectrum/spectrum_settings.h"

#include <qorv/abi.h>

namespace qorv {

// 1 done (also with no image at all), 0 when the user cancelled the
// progress, an image could not be read or the output could not be written.
int UpdateSpectrum(const FftViewerSettings& settings, ImageHandle colourImage, ImageHandle monoImage,
                   ImageHandle output);

}  // namespace qorv
