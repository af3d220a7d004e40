// The three image readers, driven through the real exports of their plug-in
// libraries as the host drives them when it opens a file: identify, create a
// document without dialog, load, then size and fetch every image into host
// planes and let the plug-in relax its copy.
#include "fuzz_entries_impl.h"
#include "fuzz_input_file.h"

#include "host/core/host.h"
#include "host/core/image.h"

#include <qorv/abi.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qorv::fuzz {

namespace {

// The host takes any image up to the document limit.  The fuzz build lowers
// that limit to this; the regular build, which replays kept inputs, fetches
// no more either, so that the replay stays cheap.
constexpr long long kFetchedPixelLimit = 1LL << 22;

host::Host& FuzzHost() {
    static host::Host host;
    return host;
}

host::PluginLibrary& Format(const std::string& name) {
    static std::map<std::string, host::PluginLibrary*> loaded;
    host::PluginLibrary*& format = loaded[name];
    if (format == nullptr) format = &FuzzHost().Load(std::string(QORV_PLUGIN_DIR) + "/Qorv_" + name + ".so");
    return *format;
}

template <class Fn>
Fn Need(const host::PluginLibrary& format, const char* name) {
    const Fn function = format.Export<Fn>(name);
    if (function == nullptr) throw std::runtime_error(format.fileName() + " lacks " + name);
    return function;
}

// One document of the plug-in, destroyed on the way out.
class FuzzDocument {
  public:
    explicit FuzzDocument(const host::PluginLibrary& format)
        : destroy_(Need<DllDestroyImageDocFn>(format, "dllDestroyImageDoc")) {
        created_ = Need<DllCreateImageDocFn>(format, "dllCreateImageDoc")(nullptr, 1, &handle_);
    }
    FuzzDocument(const FuzzDocument&) = delete;
    FuzzDocument& operator=(const FuzzDocument&) = delete;
    ~FuzzDocument() { destroy_(handle_); }

    bool Created() const { return created_ == 1; }
    int handle() const { return handle_; }

  private:
    DllDestroyImageDocFn destroy_;
    int handle_ = 0;
    int created_ = -1;
};

bool FetchImage(const host::PluginLibrary& format, int document, int index) {
    int width = 0, height = 0, grey = 0, alpha = 0;
    if (Need<DllGetImageInfoFn>(format, "dllGetImageInfo")(document, index, &width, &height, &grey, &alpha) !=
        1)
        return false;
    if (width <= 0 || height <= 0) return false;
    if (static_cast<long long>(width) * height > kFetchedPixelLimit) return true;
    host::Plane picture(grey != 0 ? host::PlaneKind::Mono : host::PlaneKind::Colour, width, height);
    std::optional<host::Plane> alphaPlane;
    if (alpha != 0) alphaPlane.emplace(host::PlaneKind::Mono, width, height);
    const int fetched = Need<DllGetImageDataFn>(format, "dllGetImageData")(
        document, index, grey != 0 ? picture.handle() : nullptr, grey != 0 ? nullptr : picture.handle(),
        alphaPlane ? alphaPlane->handle() : nullptr);
    Need<DllRelaxImageDataFn>(format, "dllRelaxImageData")(document, index);
    return fetched == 1;
}

}  // namespace

bool ReadImageFile(const std::string& formatName, const std::string& extension, FuzzInput input) {
    const host::PluginLibrary& format = Format(formatName);
    const std::string path = WriteInputFile(input, "input", extension);
    // The host opens a file with the format that claims it, or with the one
    // the user chose: the load runs either way.
    Need<DllIdentifyImageFileFn>(format, "dllIdentifyImageFile")(path.c_str());
    const FuzzDocument document(format);
    if (!document.Created()) return false;
    if (Need<DllLoadImageFileFn>(format, "dllLoadImageFile")(document.handle(), path.c_str()) != 1)
        return false;
    int count = 0;
    if (Need<DllGetNumImagesFn>(format, "dllGetNumImages")(document.handle(), &count) != 1) return false;
    // Every image is fetched, as the host does, even after one has failed.
    bool good = count > 0;
    for (int index = 0; index < count; ++index)
        good = FetchImage(format, document.handle(), index) && good;
    return good;
}

}  // namespace qorv::fuzz
