#include "plugins/convolve/kernel_compile.h"

namespace qorv {
namespace {

bool Failed(const ExprFunction& program, const char* what, std::string& message, std::size_t mask = 0) {
    message = what;
    if (mask != 0) {
        message += " #";
        message += std::to_string(mask);
    }
    message += " parse error:\n";
    message += program.CompileError();
    return false;
}

}  // namespace

bool CompileKernelPrograms(KernelDefinition& kernel, std::string& message) {
    if (!kernel.CompilePerImage()) return Failed(kernel.perImageProgram, "Per-image Function", message);
    if (kernel.isComputedMask && !kernel.CompileComputedMask())
        return Failed(kernel.computedMaskProgram, "Computed Mask Function", message);
    if (!kernel.CompilePerRow()) return Failed(kernel.perRowProgram, "Per-row Function", message);
    if (!kernel.CompilePerPixel()) return Failed(kernel.perPixelProgram, "Per-pixel Function", message);
    for (std::size_t index = 0; index < kernel.masks.size(); ++index) {
        KernelMask& mask = kernel.masks[index];
        const std::size_t number = index + 1;
        if (!mask.CompileCell(kernel.perImageProgram))
            return Failed(mask.cellProgram, "Cell function", message, number);
        if (!mask.CompileReduce(kernel.perImageProgram))
            return Failed(mask.reduceProgram, "Reduction function", message, number);
        if (!mask.CompileBias(kernel.perImageProgram))
            return Failed(mask.biasProgram, "Mask function", message, number);
    }
    if (!kernel.CompileCombine()) return Failed(kernel.combineProgram, "Combine Function", message);
    return true;
}

}  // namespace qorv
