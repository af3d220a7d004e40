// PassContext: one compiled program of a pixel mapping, with what its two
// natives need to read the component being mapped: `pixel` gives the sample
// at a position and `subpixel` blends the four samples around a position,
// both through the host's boundary-aware pixel service.
#pragma once

#include <qorv/abi.h>

#include <exprlang/program.h>

#include <cstdint>

namespace qorv::pixelfn {

class PassContext : public ExprFunction {
  public:
    // The component image that the natives read; none until compiled.
    ImageHandle image = nullptr;
    int boundaryMode = static_cast<int>(BoundaryMode::Constant);
    Sample boundaryValue = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int channel = 0;

    // Defines "pixel" and "subpixel" (three arguments each) and sets the
    // built-in variables width, height, channel, x, y and val to 0.
    void DeclareSymbols() override;
};

// (pixel x y unused): the sample at column trunc(x), row trunc(y).
double PixelNative(ExprMachine* machine, std::int32_t count, const double* args);
// (subpixel x y unused): the bilinear blend of the four samples from
// (trunc(x), trunc(y)) to one column right and one row down.
double SubpixelNative(ExprMachine* machine, std::int32_t count, const double* args);

}  // namespace qorv::pixelfn
