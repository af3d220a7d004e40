#include "redimension_engine.h"

#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <algorithm>

namespace qorv::canvas {
namespace {

enum class Placement { Near, Middle, Far };

constexpr int kAnchorsPerRow = 3;
constexpr Sample kOpaque = kSampleMax;

Placement PlacementOf(int index) {
    return static_cast<Placement>(index);
}

// Offsets of one axis: first into the old extent, second into the new one.
std::pair<int, int> AxisOffsets(Placement placement, int oldExtent, int newExtent) {
    switch (placement) {
        case Placement::Near:
            break;
        case Placement::Middle:
            return {std::max(0, (oldExtent - newExtent) / 2), std::max(0, (newExtent - oldExtent) / 2)};
        case Placement::Far:
            return {std::max(0, oldExtent - newExtent), std::max(0, newExtent - oldExtent)};
    }
    return {0, 0};
}

// The colour plane's pixel or the alpha plane's sample.
template <int Channels>
struct Fill {
    Sample samples[Channels];
};

template <int Channels>
void FillPixels(Sample* row, int first, int last, const Fill<Channels>& fill) {
    for (int pixel = first; pixel < last; ++pixel)
        std::copy_n(fill.samples, Channels, row + static_cast<std::size_t>(pixel) * Channels);
}

template <int Channels>
bool Redimension(ImageHandle source, ImageHandle destination, unsigned newWidth, unsigned newHeight,
                 CanvasAnchor anchor, const Fill<Channels>& fill, LockedRow<Sample>::LockFn lock) {
    const HostServices& host = Host();
    ImageSize old;
    if (!GetImageSize(host, source, old)) return false;
    if (newWidth == 0 || newHeight == 0 ||
        static_cast<unsigned long long>(newWidth) * newHeight >
            static_cast<unsigned long long>(kMaxImagePixels))
        return false;
    const int width = static_cast<int>(newWidth);
    const int height = static_cast<int>(newHeight);
    const int copyWidth = std::min(width, old.width);
    const int copyHeight = std::min(height, old.height);
    if (host.resizeImage == nullptr || host.resizeImage(destination, width, height) == 0) return false;
    const AnchorGeometry at = ComputeAnchorGeometry(anchor, old.width, old.height, width, height);

    const auto fillRow = [&](int row) {
        LockedRow<Sample> target(host, lock, destination, row);
        if (!target) return false;
        FillPixels(target.get(), 0, width, fill);
        return true;
    };
    for (int row = 0; row < at.dstTop; ++row)
        if (!fillRow(row)) return false;
    ProgressScope progress(host, HostCookieValue());
    for (int row = 0; row < copyHeight; ++row) {
        {
            LockedRow<Sample> from(host, lock, source, at.srcTop + row);
            LockedRow<Sample> to(host, lock, destination, at.dstTop + row);
            if (!from || !to) return false;
            FillPixels(to.get(), 0, at.dstLeft, fill);
            std::copy_n(from.get() + static_cast<std::size_t>(at.srcLeft) * Channels,
                        static_cast<std::size_t>(copyWidth) * Channels,
                        to.get() + static_cast<std::size_t>(at.dstLeft) * Channels);
            FillPixels(to.get(), at.dstLeft + copyWidth, width, fill);
        }
        if (!progress.Step()) return false;
    }
    for (int row = at.dstTop + copyHeight; row < height; ++row)
        if (!fillRow(row)) return false;
    return true;
}

}  // namespace

AnchorGeometry ComputeAnchorGeometry(CanvasAnchor anchor, int oldWidth, int oldHeight, int newWidth,
                                     int newHeight) {
    const auto [srcTop, dstTop] = AxisOffsets(PlacementOf(anchor / kAnchorsPerRow), oldHeight, newHeight);
    const auto [srcLeft, dstLeft] = AxisOffsets(PlacementOf(anchor % kAnchorsPerRow), oldWidth, newWidth);
    return {srcTop, srcLeft, dstTop, dstLeft};
}

bool RedimensionColorPlane(ImageHandle source, ImageHandle destination, unsigned newWidth, unsigned newHeight,
                           CanvasAnchor anchor, ColorRef fill) {
    const auto byte = [fill](int shift) { return ByteToSample(static_cast<std::uint8_t>(fill >> shift)); };
    const Fill<3> pixel{{byte(0), byte(8), byte(16)}};
    return Redimension<3>(source, destination, newWidth, newHeight, anchor, pixel, Host().lockColorRow);
}

bool RedimensionSinglePlane(ImageHandle source, ImageHandle destination, unsigned newWidth,
                            unsigned newHeight, CanvasAnchor anchor) {
    return Redimension<1>(source, destination, newWidth, newHeight, anchor, Fill<1>{{kOpaque}},
                          Host().lockMonoRow);
}

}  // namespace qorv::canvas
