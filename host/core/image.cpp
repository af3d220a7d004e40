#include "host/core/image.h"

#include <new>
#include <unordered_set>

namespace qorv::host {

namespace {
std::unordered_set<const HostImage*>& Registry() {
    static std::unordered_set<const HostImage*> images;
    return images;
}
}  // namespace

std::size_t PixelBytes(PlaneKind kind) {
    switch (kind) {
        case PlaneKind::Colour:
            return 3 * sizeof(Sample);
        case PlaneKind::Mono:
            return sizeof(Sample);
        case PlaneKind::Index:
        case PlaneKind::Byte:
            return 1;
    }
    return 1;
}

bool AcceptableSize(int width, int height) {
    return width >= 0 && height >= 0 && static_cast<long long>(width) * height <= kMaxImagePixels;
}

HostImage::HostImage() {
    Registry().insert(this);
}
HostImage::~HostImage() {
    Registry().erase(this);
}

HostImage* HostImage::FromHandle(ImageHandle handle) {
    auto* image = static_cast<HostImage*>(handle);
    return Registry().count(image) != 0 ? image : nullptr;
}

std::size_t HostImage::LiveCount() {
    return Registry().size();
}

Plane::Plane(PlaneKind kind, int width, int height) : kind_(kind) {
    if (!Resize(width, height)) throw std::bad_alloc();
}

void* Plane::AcquireRow(int row) {
    if (row < 0 || row >= height_ || width_ == 0) return nullptr;
    return data_.data() + static_cast<std::size_t>(row) * RowBytes();
}

bool Plane::Resize(int width, int height) {
    if (!AcceptableSize(width, height)) return false;
    // Callers overwrite what a resize leaves; at the same size there is
    // nothing to do.
    if (width == width_ && height == height_) return true;
    try {
        data_.assign(static_cast<std::size_t>(width) * height * PixelBytes(kind_), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

WrappedImage::WrappedImage(void* buffer, GetBufferSizeFn size, GetRowAddressFn row, ReleaseRowFn release,
                           ResizeBufferFn resize)
    : buffer_(buffer), size_(size), row_(row), release_(release), resize_(resize) {}

int WrappedImage::Width() const {
    int width = 0, height = 0;
    return size_(buffer_, &width, &height) != 0 ? width : 0;
}

int WrappedImage::Height() const {
    int width = 0, height = 0;
    return size_(buffer_, &width, &height) != 0 ? height : 0;
}

void* WrappedImage::AcquireRow(int row) {
    if (row < 0 || row >= Height()) return nullptr;
    return row_(buffer_, row);
}

void WrappedImage::ReleaseRow(int row) {
    release_(buffer_, row);
}

bool WrappedImage::Resize(int width, int height) {
    return AcceptableSize(width, height) && resize_(buffer_, width, height) != 0;
}

}  // namespace qorv::host
