// The three definition readers, each loading the input as its plug-in's
// dialog loads a file from the definition folder, then doing what the dialog
// does next as far as it needs no image: the kernel's and the tone curve's
// programs are compiled, the curve sampled from its function; a pixel map's
// programs compile only against a component image.
#include "fuzz_entries_impl.h"
#include "fuzz_input_file.h"

#ifdef QORV_FUZZ_KERNELS
#include "plugins/convolve/kernel_compile.h"
#include "plugins/convolve/kernel_definition.h"
#endif
#ifdef QORV_FUZZ_PIXEL_MAPS
#include "plugins/pixelfn/compiled_pixel_map.h"
#endif
#ifdef QORV_FUZZ_TONE_CURVES
#include "plugins/tonecurve/tone_curve.h"
#endif

namespace qorv::fuzz {

namespace {

constexpr const char* kInputName = "input";
// Points of the unit interval at which a loaded curve is evaluated.
constexpr int kCurveProbes = 64;

}  // namespace

#ifdef QORV_FUZZ_KERNELS
bool ReadKernelFile(FuzzInput input) {
    WriteInputFile(input, kInputName, kKernelExtension);
    KernelDefinition kernel;
    kernel.Reset(kNewKernelName);
    std::string message;
    return kernel.Load(InputFolder(), kInputName, message) && CompileKernelPrograms(kernel, message);
}
#endif

#ifdef QORV_FUZZ_PIXEL_MAPS
bool ReadPixelMapFile(FuzzInput input) {
    WriteInputFile(input, kInputName, "pmf");
    pixelfn::CompiledPixelMap map;
    map.ResetToNew();
    std::string message;
    return map.LoadFile(InputFolder(), kInputName, message);
}
#endif

#ifdef QORV_FUZZ_TONE_CURVES
bool ReadToneCurveFile(FuzzInput input) {
    WriteInputFile(input, kInputName, "hmf");
    tonecurve::ToneCurve curve;
    std::string message;
    if (!curve.LoadFile(InputFolder(), kInputName, message)) return false;
    // The dialog compiles the function and samples the curve from it.
    tonecurve::ToneCurveProgram program;
    program.SetSource(curve.text.c_str());
    curve.DeclareVariablesAtMidpoint(program);
    if (!program.Compile()) return false;
    if (!curve.text.empty() && SureToEnd(program) && !curve.BuildFromFunction(program, curve, &message))
        return false;
    for (int probe = 0; probe <= kCurveProbes; ++probe)
        curve.Evaluate(static_cast<double>(probe) / kCurveProbes);
    return true;
}
#endif

}  // namespace qorv::fuzz
