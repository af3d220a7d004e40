// The host services, as the plain functions that plug-ins fetch by index.
// Every service first counts its call with the fault plan, which may make it
// fail; then it resolves its handles, refusing any that names no live image.
#include "host/core/host.h"

#include <qorv/sample.h>

#include <algorithm>
#include <cstring>

namespace qorv::host {
namespace {

Host& TheHost() {
    return *Host::Current();
}

bool Fails(int service) {
    return Host::Current() == nullptr || TheHost().faults().ShouldFail(service);
}

// An image that can hold pixels of the given size, or null.
HostImage* Resolve(ImageHandle handle, std::size_t pixelBytes) {
    HostImage* image = HostImage::FromHandle(handle);
    return image != nullptr && image->Holds(pixelBytes) ? image : nullptr;
}

constexpr int kColourSamples = 3;
constexpr std::size_t kColourPixel = kColourSamples * sizeof(Sample);
constexpr std::size_t kMonoPixel = sizeof(Sample);

void CopyText(char* destination, const std::string& text, std::size_t capacity) {
    if (destination == nullptr) return;
    const std::size_t count = std::min(text.size(), capacity - 1);
    text.copy(destination, count);
    std::memset(destination + count, 0, capacity - count);
}

// A row taken for the host's own work on an image, given back on scope exit.
template <class T>
class RowAccess {
  public:
    RowAccess(HostImage& image, int row)
        : image_(image), row_(row), data_(static_cast<T*>(image.AcquireRow(row))) {}
    RowAccess(const RowAccess&) = delete;
    RowAccess& operator=(const RowAccess&) = delete;
    ~RowAccess() {
        if (data_ != nullptr) image_.ReleaseRow(row_);
    }
    T* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

  private:
    HostImage& image_;
    int row_;
    T* data_;
};

// Sizes destination like source and hands each pair of rows to copyRow.
template <class T, class CopyRow>
bool ForEachRowPair(HostImage& source, HostImage& destination, CopyRow&& copyRow) {
    const int width = source.Width();
    const int height = source.Height();
    if (&source != &destination && !destination.Resize(width, height)) return false;
    if (destination.Width() != width || destination.Height() != height) return false;
    for (int y = 0; y < height; ++y) {
        RowAccess<T> from(source, y);
        RowAccess<T> to(destination, y);
        if (!from || !to) return false;
        copyRow(from.get(), to.get(), width);
    }
    return true;
}

// --- configuration and documents -------------------------------------------

int HostGetConfig(int* levels, char* text1, char* folder) {
    if (Fails(kHostGetConfig)) return 0;
    const HostConfig& config = TheHost().config();
    // A folder cut to the buffer would name another folder: refused whole.
    if (config.definitionFolder.size() >= kTextSize) return 0;
    if (levels != nullptr) *levels = config.histogramLevels;
    CopyText(text1, "", kTextSize);
    CopyText(folder, config.definitionFolder, kTextSize);
    return 1;
}

int HostGetDocumentInfo(int viewerId, char* name, int* date, int* time, long* size, int* reserved) {
    if (Fails(kHostGetDocumentInfo)) return 0;
    DocumentFacts facts;
    if (!TheHost().ui().DocumentInfo(viewerId, facts)) return 0;
    CopyText(name, facts.fileName, kTextSize);
    if (date != nullptr) *date = facts.date;
    if (time != nullptr) *time = facts.time;
    if (size != nullptr) *size = facts.size;
    if (reserved != nullptr) *reserved = 0;
    return 1;
}

// --- images -------------------------------------------------------------------

int HostWrapBuffer(void* buffer, GetBufferSizeFn size, GetRowAddressFn row, ReleaseRowFn release,
                   ResizeBufferFn resize, ImageHandle* out) {
    if (out != nullptr) *out = nullptr;
    if (Fails(kHostWrapBuffer)) return 0;
    if (buffer == nullptr || size == nullptr || row == nullptr || release == nullptr || resize == nullptr ||
        out == nullptr)
        return 0;
    *out = (new WrappedImage(buffer, size, row, release, resize))
               ->handle();  // owned by the registry until released
    return 1;
}

int HostReleaseWrapper(ImageHandle image) {
    if (Fails(kHostReleaseWrapper)) return 0;
    if (image == nullptr) return 1;
    auto* wrapped = dynamic_cast<WrappedImage*>(HostImage::FromHandle(image));
    if (wrapped == nullptr) return 0;
    delete wrapped;
    return 1;
}

int HostGetImageSize(ImageHandle handle, int* width, int* height) {
    if (Fails(kHostGetImageSize)) return 0;
    HostImage* image = HostImage::FromHandle(handle);
    if (image == nullptr || width == nullptr || height == nullptr) return 0;
    *width = image->Width();
    *height = image->Height();
    return 1;
}

template <int Service, class T, std::size_t PixelBytes>
int LockRow(ImageHandle handle, int row, T** out) {
    if (Fails(Service)) return 0;
    HostImage* image = Resolve(handle, PixelBytes);
    if (image == nullptr || out == nullptr) return 0;
    void* address = image->AcquireRow(row);
    if (address == nullptr) return 0;
    *out = static_cast<T*>(address);
    image->CountLock(1);
    return 1;
}

int HostUnlockRow(ImageHandle handle, int row) {
    if (Fails(kHostUnlockRow)) return 0;
    HostImage* image = HostImage::FromHandle(handle);
    if (image == nullptr || image->LockedRows() == 0) return 0;
    image->ReleaseRow(row);
    image->CountLock(-1);
    return 1;
}

int HostResizeImage(ImageHandle handle, int width, int height) {
    if (Fails(kHostResizeImage)) return 0;
    HostImage* image = HostImage::FromHandle(handle);
    return image != nullptr && image->Resize(width, height) ? 1 : 0;
}

template <int Service, std::size_t PixelBytes>
int CopyImage(ImageHandle sourceHandle, int, ImageHandle destinationHandle) {
    if (Fails(Service)) return 0;
    HostImage* source = Resolve(sourceHandle, PixelBytes);
    HostImage* destination = Resolve(destinationHandle, PixelBytes);
    if (source == nullptr || destination == nullptr) return 0;
    if (source == destination) return 1;
    return ForEachRowPair<std::uint8_t>(*source, *destination,
                                        [](const std::uint8_t* from, std::uint8_t* to, int width) {
                                            std::memcpy(to, from,
                                                        static_cast<std::size_t>(width) * PixelBytes);
                                        })
               ? 1
               : 0;
}

// --- components ---------------------------------------------------------------

int ChannelOf(int componentId) {
    return -componentId - 1;
}  // red 0, green 1, blue 2

// One channel of a row of colour pixels.  Four pixels at a time in plain
// loads and stores: the compiler's vector form of the simple loop gathers
// the samples one by one into registers and runs at half this speed.
void CopyChannel(const Sample* pixels, int channel, int width, Sample* out) {
    constexpr int kGroup = 4;
    const Sample* sample = pixels + channel;
    int x = 0;
    for (; x + kGroup <= width; x += kGroup, sample += kGroup * kColourSamples) {
        const Sample first = sample[0];
        const Sample second = sample[kColourSamples];
        const Sample third = sample[2 * kColourSamples];
        const Sample fourth = sample[3 * kColourSamples];
        out[x] = first;
        out[x + 1] = second;
        out[x + 2] = third;
        out[x + 3] = fourth;
    }
    for (; x < width; ++x, sample += kColourSamples)
        out[x] = *sample;
}

int HostExtractComponent(int componentId, ImageHandle imageHandle, int, ImageHandle monoHandle) {
    if (Fails(kHostExtractComponent)) return 0;
    const Component* component = TheHost().FindComponent(componentId);
    HostImage* image = Resolve(imageHandle, kColourPixel);
    HostImage* mono = Resolve(monoHandle, kMonoPixel);
    if (component == nullptr || image == nullptr || mono == nullptr || image == mono) return 0;
    auto toComponent = component->colourSpace != nullptr
                           ? component->colourSpace->Export<DllRgbToComponentFn>("dllRGB2XYZComponent")
                           : nullptr;
    if (component->colourSpace != nullptr && toComponent == nullptr) return 0;
    const int channel = ChannelOf(componentId);
    const int number = component->number;
    const int width = image->Width();
    const int height = image->Height();
    if (!mono->Resize(width, height) || mono->Width() != width || mono->Height() != height) return 0;
    for (int y = 0; y < height; ++y) {
        RowAccess<Sample> from(*image, y);
        RowAccess<Sample> to(*mono, y);
        if (!from || !to) return 0;
        if (toComponent != nullptr)
            toComponent(number, width, from.get(), to.get());
        else
            CopyChannel(from.get(), channel, width, to.get());
    }
    return 1;
}

int HostStoreComponent(int componentId, ImageHandle imageHandle, int, ImageHandle monoHandle) {
    if (Fails(kHostStoreComponent)) return 0;
    const Component* component = TheHost().FindComponent(componentId);
    HostImage* image = Resolve(imageHandle, kColourPixel);
    HostImage* mono = Resolve(monoHandle, kMonoPixel);
    if (component == nullptr || image == nullptr || mono == nullptr || image == mono) return 0;
    const int width = image->Width();
    const int height = image->Height();
    if (mono->Width() != width || mono->Height() != height) return 0;
    DllRgbToSpaceFn toSpace = nullptr;
    DllSpaceToRgbFn toRgb = nullptr;
    if (component->colourSpace != nullptr) {
        toSpace = component->colourSpace->Export<DllRgbToSpaceFn>("dllRGB2XYZ");
        toRgb = component->colourSpace->Export<DllSpaceToRgbFn>("dllXYZ2RGB");
        if (toSpace == nullptr || toRgb == nullptr) return 0;
    }
    // A colour-space component is stored by converting the row to that space,
    // replacing the component and converting back.
    const int channel = toSpace != nullptr ? component->number - 1 : ChannelOf(componentId);
    for (int y = 0; y < height; ++y) {
        RowAccess<Sample> from(*mono, y);
        RowAccess<Sample> to(*image, y);
        if (!from || !to) return 0;
        if (toSpace != nullptr) toSpace(width, to.get(), to.get());
        for (int x = 0; x < width; ++x)
            to.get()[3 * x + channel] = from.get()[x];
        if (toRgb != nullptr) toRgb(width, to.get(), to.get());
    }
    TheHost().ui().ComponentStored(componentId, image);
    return 1;
}

// Folds an index into [0, size) by the boundary mode; false for the constant
// mode outside the image.
bool FoldIndex(int& index, int size, int mode) {
    if (index >= 0 && index < size) return true;
    switch (static_cast<BoundaryMode>(mode)) {
        case BoundaryMode::Mirror: {
            // Reflection without repeating the edge: -1 reads 1, size reads
            // size - 2.  The pattern repeats every 2 (size - 1).
            if (size == 1) {
                index = 0;
                return true;
            }
            const long long period = 2LL * (size - 1);
            long long folded = index % period;
            if (folded < 0) folded += period;
            index = static_cast<int>(folded < size ? folded : period - folded);
            return true;
        }
        case BoundaryMode::Periodic:
            index %= size;
            if (index < 0) index += size;
            return true;
        case BoundaryMode::ExtendedEdge:
            index = std::clamp(index, 0, size - 1);
            return true;
        case BoundaryMode::Constant:
            return false;
    }
    return false;
}

int HostGetPixel(ImageHandle handle, int y, int x, int boundaryMode, Sample constant, Sample* out) {
    if (Fails(kHostGetPixel)) return 0;
    HostImage* image = Resolve(handle, kMonoPixel);
    if (image == nullptr || out == nullptr || boundaryMode < 0 || boundaryMode > 3) return 0;
    const int width = image->Width();
    const int height = image->Height();
    if (width == 0 || height == 0) return 0;
    if (!FoldIndex(y, height, boundaryMode) || !FoldIndex(x, width, boundaryMode)) {
        *out = constant;
        return 1;
    }
    RowAccess<Sample> row(*image, y);
    if (!row) return 0;
    *out = row.get()[x];
    return 1;
}

// --- settings and progress ------------------------------------------------

// On failure the value is left as it was: the caller takes its default.
int HostReadSetting(HostCookie cookie, const char* key, const char*, char* value) {
    if (Fails(kHostReadSetting)) return 0;
    PluginLibrary* plugin = PluginLibrary::FromCookie(cookie);
    if (plugin == nullptr || key == nullptr || value == nullptr) return 0;
    const auto stored = TheHost().settings().Read(plugin->fileName(), key);
    if (!stored) return 0;
    CopyText(value, *stored, kSettingSize);
    return 1;
}

int HostWriteSetting(HostCookie cookie, const char* key, const char* value) {
    if (Fails(kHostWriteSetting)) return 0;
    PluginLibrary* plugin = PluginLibrary::FromCookie(cookie);
    if (plugin == nullptr || key == nullptr || value == nullptr) return 0;
    return TheHost().settings().Write(plugin->fileName(), key, value) ? 1 : 0;
}

int HostProgress(HostCookie cookie, int mode, int count, const char* caption, const char* text) {
    if (Fails(kHostProgress)) return 0;
    PluginLibrary* plugin = PluginLibrary::FromCookie(cookie);
    if (plugin == nullptr || mode < kProgressBegin || mode > kProgressEnd) return 0;
    if (mode == kProgressStep && TheHost().faults().ShouldCancelStep()) return 0;
    return TheHost().ui().Progress(*plugin, mode, count, caption, text) ? 1 : 0;
}

// --- quantizers and palettes ---------------------------------------------------

int HostEnumQuantizers(HostCookie cookie, int begin, int* countOrId, char* name) {
    if (Fails(kHostEnumQuantizers)) return 0;
    PluginLibrary* plugin = PluginLibrary::FromCookie(cookie);
    if (plugin == nullptr || countOrId == nullptr) return 0;
    const std::vector<PluginLibrary*> quantizers = TheHost().quantizers();
    std::size_t& cursor = TheHost().QuantizerCursor(*plugin);
    if (begin != 0) {
        cursor = 0;
        *countOrId = static_cast<int>(quantizers.size());
        return 1;
    }
    if (cursor >= quantizers.size()) return 0;
    *countOrId = static_cast<int>(cursor) + 1;
    CopyText(name, quantizers[cursor]->displayName(), kTextSize);
    ++cursor;
    return 1;
}

int HostExpandPalette(int count, const PaletteEntry* palette, ImageHandle indexHandle,
                      ImageHandle colourHandle) {
    if (Fails(kHostExpandPalette)) return 0;
    HostImage* index = Resolve(indexHandle, 1);
    HostImage* colour = Resolve(colourHandle, kColourPixel);
    if (index == nullptr || colour == nullptr || index == colour || count < 0 ||
        (count > 0 && palette == nullptr))
        return 0;
    const int width = index->Width();
    const int height = index->Height();
    // The colour plane is the caller's to size; one that differs is refused.
    if (colour->Width() != width || colour->Height() != height) return 0;
    for (int y = 0; y < height; ++y) {
        RowAccess<std::uint8_t> from(*index, y);
        RowAccess<Sample> to(*colour, y);
        if (!from || !to) return 0;
        for (int x = 0; x < width; ++x) {
            const int entry = from.get()[x];
            Sample* pixel = to.get() + 3 * x;
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = entry < count ? ByteToSample(palette[entry][channel]) : 0;
        }
    }
    return 1;
}

int HostQuantize(int quantizerId, ImageHandle colourHandle, int colourCount, PaletteEntry* palette,
                 ImageHandle indexHandle) {
    if (Fails(kHostQuantize)) return 0;
    const std::vector<PluginLibrary*> quantizers = TheHost().quantizers();
    HostImage* colour = Resolve(colourHandle, kColourPixel);
    HostImage* index = Resolve(indexHandle, 1);
    if (quantizerId < 1 || quantizerId > static_cast<int>(quantizers.size()) || colour == nullptr ||
        index == nullptr || palette == nullptr || colourCount < 0)
        return 0;
    // The index plane is the caller's to size, as the quantizers take the
    // size from the colour plane alone.
    if (index->Width() != colour->Width() || index->Height() != colour->Height()) return 0;
    auto quantize = quantizers[quantizerId - 1]->Export<DllColorQuantizeFn>("dllColorQuantize");
    if (quantize == nullptr) return 0;
    return quantize(colourHandle, static_cast<unsigned>(colourCount), palette, indexHandle) != 0 ? 1 : 0;
}

// --- components list, notices and colours ----------------------------------------

int HostEnumComponents(HostCookie cookie, int begin, int* countOrId, char* name, Sample* tint,
                       int* selected) {
    if (Fails(kHostEnumComponents)) return 0;
    PluginLibrary* plugin = PluginLibrary::FromCookie(cookie);
    if (plugin == nullptr || countOrId == nullptr) return 0;
    const std::vector<Component>& components = TheHost().components();
    std::size_t& cursor = TheHost().ComponentCursor(*plugin);
    if (begin != 0) {
        cursor = 0;
        *countOrId = static_cast<int>(components.size());
        return 1;
    }
    if (cursor >= components.size()) return 0;
    const Component& component = components[cursor++];
    *countOrId = component.id;
    CopyText(name, component.name, kTextSize);
    if (tint != nullptr) std::copy(component.tint.begin(), component.tint.end(), tint);
    if (selected != nullptr) *selected = component.selected ? 1 : 0;
    return 1;
}

int HostImageChanged(int mode, int colourChanged, int alphaChanged, ImageHandle colour, ImageHandle alpha) {
    if (Fails(kHostImageChanged)) return 0;
    TheHost().ui().ImageChanged(mode, colourChanged != 0, alphaChanged != 0, HostImage::FromHandle(colour),
                                HostImage::FromHandle(alpha));
    return 1;
}

int HostRequestViewerUpdate(HostCookie cookie, int viewerId) {
    if (Fails(kHostRequestViewerUpdate)) return 0;
    PluginLibrary* plugin = PluginLibrary::FromCookie(cookie);
    if (plugin == nullptr) return 0;
    TheHost().ui().RequestViewerUpdate(*plugin, viewerId);
    return 1;
}

int HostChooseColor(HWND owner, Sample* rgb) {
    if (Fails(kHostChooseColor)) return 0;
    if (rgb == nullptr) return 0;
    std::array<Sample, 3> colour{rgb[0], rgb[1], rgb[2]};
    if (!TheHost().ui().ChooseColour(owner, colour)) return 0;
    std::copy(colour.begin(), colour.end(), rgb);
    return 1;
}

void* LookUpService(int index) {
    switch (index) {
        case kHostGetConfig:
            return reinterpret_cast<void*>(&HostGetConfig);
        case kHostGetDocumentInfo:
            return reinterpret_cast<void*>(&HostGetDocumentInfo);
        case kHostWrapBuffer:
            return reinterpret_cast<void*>(&HostWrapBuffer);
        case kHostReleaseWrapper:
            return reinterpret_cast<void*>(&HostReleaseWrapper);
        case kHostGetImageSize:
            return reinterpret_cast<void*>(&HostGetImageSize);
        case kHostLockMonoRow:
            return reinterpret_cast<void*>(&LockRow<kHostLockMonoRow, Sample, kMonoPixel>);
        case kHostLockColorRow:
            return reinterpret_cast<void*>(&LockRow<kHostLockColorRow, Sample, kColourPixel>);
        case kHostLockIndexRow:
            return reinterpret_cast<void*>(&LockRow<kHostLockIndexRow, std::uint8_t, 1>);
        case kHostLockByteRow:
            return reinterpret_cast<void*>(&LockRow<kHostLockByteRow, std::uint8_t, 1>);
        case kHostUnlockRow:
            return reinterpret_cast<void*>(&HostUnlockRow);
        case kHostResizeImage:
            return reinterpret_cast<void*>(&HostResizeImage);
        case kHostCopyColorImage:
            return reinterpret_cast<void*>(&CopyImage<kHostCopyColorImage, kColourPixel>);
        case kHostCopyMonoImage:
            return reinterpret_cast<void*>(&CopyImage<kHostCopyMonoImage, kMonoPixel>);
        case kHostExtractComponent:
            return reinterpret_cast<void*>(&HostExtractComponent);
        case kHostStoreComponent:
            return reinterpret_cast<void*>(&HostStoreComponent);
        case kHostGetPixel:
            return reinterpret_cast<void*>(&HostGetPixel);
        case kHostReadSetting:
            return reinterpret_cast<void*>(&HostReadSetting);
        case kHostWriteSetting:
            return reinterpret_cast<void*>(&HostWriteSetting);
        case kHostProgress:
            return reinterpret_cast<void*>(&HostProgress);
        case kHostEnumQuantizers:
            return reinterpret_cast<void*>(&HostEnumQuantizers);
        case kHostExpandPalette:
            return reinterpret_cast<void*>(&HostExpandPalette);
        case kHostQuantize:
            return reinterpret_cast<void*>(&HostQuantize);
        case kHostEnumComponents:
            return reinterpret_cast<void*>(&HostEnumComponents);
        case kHostImageChanged:
            return reinterpret_cast<void*>(&HostImageChanged);
        case kHostRequestViewerUpdate:
            return reinterpret_cast<void*>(&HostRequestViewerUpdate);
        case kHostChooseColor:
            return reinterpret_cast<void*>(&HostChooseColor);
        default:
            return nullptr;  // 15, 23 and 28 to 31 are fetched but never called
    }
}

}  // namespace

GetProcFn Host::GetProc() {
    return &LookUpService;
}

}  // namespace qorv::host
