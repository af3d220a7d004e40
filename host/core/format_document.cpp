#include "host/core/format_document.h"

namespace qorv::host {

namespace {
// Every export that a document needs; a format without one of them is not
// offered.
constexpr const char* kDocumentExports[] = {
    "dllFileFormatInfo",   "dllCreateImageDoc", "dllDestroyImageDoc",   "dllGetNumImages",
    "dllSetNumImages",     "dllGetImageInfo",   "dllGetImageData",      "dllRelaxImageData",
    "dllEditImageProps",   "dllPutImage",       "dllIdentifyImageFile", "dllLoadImageFile",
    "dllPreSaveImageFile", "dllSaveImageFile",
};
}  // namespace

const char* FormatDocument::MissingExport(const PluginLibrary& format) {
    for (const char* name : kDocumentExports)
        if (format.Symbol(name) == nullptr) return name;
    return nullptr;
}

FormatDocument::FormatDocument(PluginLibrary& format, HWND parent, bool noDialog) : format_(&format) {
    auto create = format.Export<DllCreateImageDocFn>("dllCreateImageDoc");
    if (create == nullptr) return;
    int handle = 0;
    createResult_ = create(parent, noDialog ? 1 : 0, &handle);
    // The plug-in keeps a handle it wrote whatever the creation returned;
    // one it never wrote names nothing of ours to destroy.
    registered_ = handle != 0;
    handle_ = handle;
}

FormatDocument::~FormatDocument() {
    if (!registered_) return;
    if (auto destroy = format_->Export<DllDestroyImageDocFn>("dllDestroyImageDoc")) destroy(handle_);
}

int FormatDocument::Load(const std::string& path) {
    auto load = format_->Export<DllLoadImageFileFn>("dllLoadImageFile");
    return load != nullptr ? load(handle_, path.c_str()) : -1;
}

int FormatDocument::ImageCount() {
    auto get = format_->Export<DllGetNumImagesFn>("dllGetNumImages");
    int count = 0;
    return get != nullptr && get(handle_, &count) == 1 ? count : -1;
}

int FormatDocument::ImageInfo(int index, int& width, int& height, bool& grey, bool& alpha) {
    auto info = format_->Export<DllGetImageInfoFn>("dllGetImageInfo");
    int isGrey = 0, hasAlpha = 0;
    width = height = 0;
    const int result = info != nullptr ? info(handle_, index, &width, &height, &isGrey, &hasAlpha) : 0;
    grey = isGrey != 0;
    alpha = hasAlpha != 0;
    return result;
}

int FormatDocument::ImageData(int index, ImageHandle grey, ImageHandle colour, ImageHandle alpha) {
    auto data = format_->Export<DllGetImageDataFn>("dllGetImageData");
    return data != nullptr ? data(handle_, index, grey, colour, alpha) : 0;
}

int FormatDocument::Relax(int index) {
    auto relax = format_->Export<DllRelaxImageDataFn>("dllRelaxImageData");
    return relax != nullptr ? relax(handle_, index) : 0;
}

int FormatDocument::SetImageCount(int count) {
    auto set = format_->Export<DllSetNumImagesFn>("dllSetNumImages");
    return set != nullptr ? set(handle_, count) : 0;
}

int FormatDocument::PutImage(int index, int width, int height, bool grey, bool alpha, ImageHandle greyPlane,
                             ImageHandle colourPlane, ImageHandle alphaPlane) {
    auto put = format_->Export<DllPutImageFn>("dllPutImage");
    return put != nullptr ? put(handle_, index, width, height, grey ? 1 : 0, alpha ? 1 : 0, greyPlane,
                                colourPlane, alphaPlane)
                          : 0;
}

int FormatDocument::PreSave(HWND parent, bool repeat) {
    auto preSave = format_->Export<DllPreSaveImageFileFn>("dllPreSaveImageFile");
    return preSave != nullptr ? preSave(parent, handle_, repeat ? 1 : 0) : -1;
}

int FormatDocument::Save(const std::string& path) {
    auto save = format_->Export<DllSaveImageFileFn>("dllSaveImageFile");
    return save != nullptr ? save(handle_, path.c_str()) : -1;
}

int FormatDocument::EditImageProps(HWND parent, int index) {
    auto edit = format_->Export<DllEditImagePropsFn>("dllEditImageProps");
    return edit != nullptr ? edit(parent, handle_, index) : -1;
}

}  // namespace qorv::host
