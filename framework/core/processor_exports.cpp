// The processor exports, the same for all six image processors.
#include "framework/core/processor_plugin.h"

namespace qorv {

const PluginIdentity& DescriptorHook() {
    return ProcessorDescriptorHook().identity;
}

// No processor has defaults of its own to edit.
int EditDefaultProps(HWND) {
    return 1;
}

}  // namespace qorv

using namespace qorv;

QORV_EXPORT int dllImageProcessorInfo(int* iconGroupId, int* flag1, int* flag2, int* flag3, int* flag4,
                                      int* flag5, int* flag6, int* flag7) {
    return RunExport(ExceptionText::Own, 0, [&] {
        const ProcessorDescriptors& descriptors = ProcessorDescriptorHook();
        WriteOutput(iconGroupId, descriptors.iconGroupId);
        int* flags[] = {flag1, flag2, flag3, flag4, flag5, flag6, flag7};
        for (std::size_t i = 0; i < descriptors.flags.size(); ++i)
            WriteOutput(flags[i], descriptors.flags[i]);
        return 1;
    });
}

QORV_EXPORT int dllImageProcess(HWND parent, int keepDialog, int doColour, int doAlpha, ImageHandle srcColour,
                                ImageHandle srcAlpha, int /*reserved*/, int* colourModified,
                                int* alphaModified, ImageHandle dstColour, ImageHandle dstAlpha,
                                void** dialogOut) {
    return RunExport(ExceptionText::Own, -1, [&] {
        return RunProcessorDialog({parent, keepDialog != 0, doColour != 0, doAlpha != 0, srcColour, srcAlpha,
                                   dstColour, dstAlpha, colourModified, alphaModified, dialogOut});
    });
}

QORV_EXPORT int dllImageProcessNext(int finish, void* keptDialog, int doColour, int doAlpha,
                                    ImageHandle srcColour, ImageHandle srcAlpha, int /*reserved1*/,
                                    int /*reserved2*/, ImageHandle dstColour, ImageHandle dstAlpha) {
    return RunExport(ExceptionText::Own, -1, [&] {
        return RunProcessorNext(
            {finish != 0, keptDialog, doColour != 0, doAlpha != 0, srcColour, srcAlpha, dstColour, dstAlpha});
    });
}
