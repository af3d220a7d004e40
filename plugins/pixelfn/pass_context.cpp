#include "plugins/pixelfn/pass_context.h"

#include "framework/core/host_services.h"

#include <qorv/sample.h>

#include <cmath>

namespace qorv::pixelfn {
namespace {

constexpr int kNativeArguments = 3;
// Coordinates are cut to this magnitude before they become integers, so that
// any number a program passes (huge, infinite, not a number) is a valid
// coordinate, one beyond it too.
constexpr double kCoordinateLimit = 1 << 30;

const char* const kBuiltinVariables[] = {"width", "height", "channel", "x", "y", "val"};

int ToCoordinate(double value) {
    if (std::isnan(value)) return 0;
    if (value > kCoordinateLimit) return static_cast<int>(kCoordinateLimit);
    if (value < -kCoordinateLimit) return -static_cast<int>(kCoordinateLimit);
    return static_cast<int>(value);  // toward zero
}

// One sample through the host; false when the host refuses.
bool ReadSample(const PassContext& pass, int x, int y, double& value) {
    Sample sample = 0;
    const HostGetPixelFn getPixel = Host().getPixel;
    if (getPixel == nullptr ||
        getPixel(pass.image, y, x, pass.boundaryMode, pass.boundaryValue, &sample) == 0)
        return false;
    value = SampleToUnit(sample);
    return true;
}

}  // namespace

void PassContext::DeclareSymbols() {
    ExprEnvironment& environment = *GetEnvironment();
    environment.AddFunction("pixel", kNativeArguments, false, PixelNative);
    environment.AddFunction("subpixel", kNativeArguments, false, SubpixelNative);
    for (const char* name : kBuiltinVariables)
        environment.SetVariableByName(name, 0.0);
}

double PixelNative(ExprMachine* machine, std::int32_t /*count*/, const double* args) {
    const auto& pass = *static_cast<const PassContext*>(machine->owner);
    if (pass.image == nullptr) return 0.0;
    double value = 0.0;
    return ReadSample(pass, ToCoordinate(args[0]), ToCoordinate(args[1]), value) ? value : 0.0;
}

double SubpixelNative(ExprMachine* machine, std::int32_t /*count*/, const double* args) {
    const auto& pass = *static_cast<const PassContext*>(machine->owner);
    if (pass.image == nullptr) return 0.0;
    const int column = ToCoordinate(args[0]);
    const int row = ToCoordinate(args[1]);
    // Negative coordinates give negative fractions: the blend then
    // extrapolates from the pair (column, column + 1).
    const double fx = args[0] - column;
    const double fy = args[1] - row;
    double p00 = 0.0, p10 = 0.0, p01 = 0.0, p11 = 0.0;
    if (!ReadSample(pass, column, row, p00) || !ReadSample(pass, column + 1, row, p10) ||
        !ReadSample(pass, column, row + 1, p01) || !ReadSample(pass, column + 1, row + 1, p11))
        return 0.0;
    const double top = p00 + (p10 - p00) * fx;
    const double bottom = p01 + (p11 - p01) * fx;
    return top + (bottom - top) * fy;
}

}  // namespace qorv::pixelfn
