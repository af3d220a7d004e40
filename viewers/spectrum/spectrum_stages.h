// The stages of a spectrum update: a channel of the image into the complex
// plane and its transform, the largest modulus, the scaled quantity, the
// quadrant swap that brings the zero frequency to the centre, and the
// scaled plane into the output.
#pragma once

#include "viewers/spectrum/fft.h"
#include "viewers/spectrum/spectrum_settings.h"

#include <qorv/abi.h>

namespace qorv {

using ScaledPlane = PixelRowBuffer<double>;

// Which channel of the output a plane is written to; kGrey writes all three.
enum SpectrumChannel : int { kGrey = 0, kRedChannel = 1, kGreenChannel = 2, kBlueChannel = 3 };

// Reads channel 1..3 of a colour image, or the one channel of a mono image,
// as values with their mean removed, and transforms them.  An empty image
// leaves the plane as it was.  False when the size or a row cannot be read.
bool ExtractColorPlane(ImageHandle image, ComplexPlane& plane, int channel);
bool ExtractGrayPlane(ImageHandle image, ComplexPlane& plane);

double MaxModulus(const ComplexPlane& plane);

// The shown quantity of each element, scaled to [0, gain] against max.
void ScaleSpectrum(const ComplexPlane& plane, double max, const FftViewerSettings& settings,
                   ScaledPlane& scaled);

// Moves the zero frequency from (0, 0) to (width / 2, height / 2).  At an odd
// width the last column, at an odd height the last row, is left black.
void SwapQuadrants(ScaledPlane& scaled);

// False when the output cannot be resized or a row of it cannot be written.
bool WriteSpectrum(const ScaledPlane& scaled, ImageHandle output, int channel);

}  // namespace qorv
