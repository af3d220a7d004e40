// The format exports: each looks its document up by handle and calls one
// operation of it.
#include "formats/common/image_document.h"

#include "formats/common/read_file.h"

#include "framework/core/host_services.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace qorv {

namespace {

struct DocumentRegistry {
    std::uint32_t nextHandle = 0;  // never reset: a handle is never given out twice
    std::map<std::uint32_t, std::unique_ptr<ImageDocument>> documents;

    ImageDocument* Find(int handle) {
        auto found = documents.find(static_cast<std::uint32_t>(handle));
        return found != documents.end() ? found->second.get() : nullptr;
    }
};

DocumentRegistry& Registry() {
    static DocumentRegistry registry;
    return registry;
}

constexpr ExceptionText kStyle = ExceptionText::Own;

// Runs operation on the registered document, or returns unregistered.
template <class Operation>
int WithDocument(int handle, int unregistered, int failure, Operation&& operation) {
    return RunExport(kStyle, failure, [&] {
        ImageDocument* document = Registry().Find(handle);
        return document != nullptr ? operation(*document) : unregistered;
    });
}

}  // namespace

int PixelLimitFailure(int result) {
    return FailWith(PixelLimitText(), result);
}

const PluginIdentity& DescriptorHook() {
    return FormatDescriptorHook().identity;
}

void LifecycleHook(bool starting) {
    if (!starting) Registry().documents.clear();
}

}  // namespace qorv

using namespace qorv;

QORV_EXPORT int dllFileFormatInfo(std::uint8_t* formatId, char* defaultExt, char* extList, int* iconGroupId,
                                  int* flag1, int* flag2, int* flag3, int* flag4, int* flag5, int* flag6,
                                  int* flag7, int* flag8) {
    return RunExport(kStyle, 0, [&] {
        const FormatDescriptors& descriptors = FormatDescriptorHook();
        if (formatId != nullptr)
            std::memcpy(formatId, descriptors.formatId.data(), descriptors.formatId.size());
        CopyHostText(defaultExt, descriptors.defaultExtension);
        CopyHostText(extList, descriptors.extensionList);
        WriteOutput(iconGroupId, descriptors.iconGroupId);
        int* flags[] = {flag1, flag2, flag3, flag4, flag5, flag6, flag7, flag8};
        for (std::size_t i = 0; i < descriptors.flags.size(); ++i)
            WriteOutput(flags[i], descriptors.flags[i]);
        return 1;
    });
}

QORV_EXPORT int dllCreateImageDoc(HWND parent, int noDialog, int* docOut) {
    return RunExport(kStyle, -1, [&] {
        DocumentRegistry& registry = Registry();
        const std::uint32_t handle = ++registry.nextHandle;
        registry.documents[handle] = NewDocument();
        WriteOutput(docOut, handle);
        ImageDocument* document = registry.Find(static_cast<int>(handle));
        if (document == nullptr) return -1;
        return noDialog != 0 ? 1 : document->CreateNew(parent);
    });
}

QORV_EXPORT int dllDestroyImageDoc(int doc) {
    return RunExport(
        kStyle, 0, [&] { return Registry().documents.erase(static_cast<std::uint32_t>(doc)) != 0 ? 1 : 0; });
}

QORV_EXPORT int dllGetNumImages(int doc, int* count) {
    return WithDocument(doc, 0, 0, [&](ImageDocument& document) {
        WriteOutput(count, document.GetImageCount());
        return 1;
    });
}

QORV_EXPORT int dllSetNumImages(int doc, int count) {
    return WithDocument(doc, 0, 0, [&](ImageDocument& document) { return document.SetImageCount(count); });
}

QORV_EXPORT int dllGetImageInfo(int doc, int index, int* width, int* height, int* isGray, int* hasAlpha) {
    return WithDocument(doc, 0, 0, [&](ImageDocument& document) {
        // The documents write every output: those not wanted land here.
        int size[2] = {}, flags[2] = {};
        const int result = document.GetImageInfo(index, &size[0], &size[1], &flags[0], &flags[1]);
        if (result != 0) {
            WriteOutput(width, size[0]);
            WriteOutput(height, size[1]);
            WriteOutput(isGray, flags[0]);
            WriteOutput(hasAlpha, flags[1]);
        }
        return result;
    });
}

QORV_EXPORT int dllGetImageData(int doc, int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) {
    return WithDocument(doc, 0, 0, [&](ImageDocument& document) {
        return document.GetImageData(index, gray, colour, alpha);
    });
}

QORV_EXPORT int dllRelaxImageData(int doc, int index) {
    return WithDocument(doc, 0, 0, [&](ImageDocument& document) { return document.RelaxImageData(index); });
}

QORV_EXPORT int dllEditImageProps(HWND parent, int doc, int index) {
    return WithDocument(doc, -1, -1,
                        [&](ImageDocument& document) { return document.EditImageProps(parent, index); });
}

QORV_EXPORT int dllPutImage(int doc, int index, int width, int height, int isGray, int hasAlpha,
                            ImageHandle gray, ImageHandle colour, ImageHandle alpha) {
    return WithDocument(doc, 0, 0, [&](ImageDocument& document) {
        return document.PutImage(index, width, height, isGray, hasAlpha, gray, colour, alpha);
    });
}

QORV_EXPORT int dllIdentifyImageFile(const char* path) {
    return RunExport(kStyle, 0, [&] {
        const ReadFile file = OpenForReading(path);
        return file != nullptr && IdentifyFile(file.get()) ? 1 : 0;
    });
}

QORV_EXPORT int dllLoadImageFile(int doc, const char* path) {
    return WithDocument(doc, -1, -1, [&](ImageDocument& document) { return document.LoadFile(path); });
}

QORV_EXPORT int dllPreSaveImageFile(HWND parent, int doc, int repeat) {
    return WithDocument(doc, -1, -1,
                        [&](ImageDocument& document) { return document.PreSave(parent, repeat); });
}

QORV_EXPORT int dllSaveImageFile(int doc, const char* path) {
    return WithDocument(doc, -1, -1, [&](ImageDocument& document) { return document.SaveFile(path); });
}
