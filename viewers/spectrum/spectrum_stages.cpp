#include "viewers/spectrum/spectrum_stages.h"

#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace qorv {

namespace {

constexpr int kPositiveExponent = 1;
constexpr int kColourComponents = 3;

// Where the samples of one channel lie in the rows of a host image.
struct ChannelLayout {
    LockedRow<Sample>::LockFn lock;
    int samplesPerPixel;
    int offset;
};

// Reads the channel as values with the mean of its samples removed.  The
// mean is taken exactly, as a whole number of samples and a fraction, so
// that a constant image leaves only zeros to transform and its spectrum is
// black, not a rounding residue scaled up to full brightness.
bool ExtractPlane(ImageHandle image, ComplexPlane& plane, const ChannelLayout& layout) {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, image, size) || size.width < 0 || size.height < 0) return false;
    if (size.width == 0 || size.height == 0) return true;
    const auto width = static_cast<std::uint32_t>(size.width);
    const auto height = static_cast<std::uint32_t>(size.height);
    if (!plane.Resize(width, height)) throw std::bad_alloc();

    std::uint64_t sum = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        LockedRow<Sample> row(host, layout.lock, image, static_cast<int>(y));
        if (!row) return false;
        std::complex<double>* values = plane.Row(y);
        const Sample* sample = row.get() + layout.offset;
        for (std::uint32_t x = 0; x < width; ++x, sample += layout.samplesPerPixel) {
            values[x] = {static_cast<double>(*sample), 0.0};
            sum += *sample;
        }
    }

    const std::uint64_t count = std::uint64_t{width} * height;
    const std::uint64_t wholeSamples = sum / count;
    const auto wholeMean = static_cast<double>(wholeSamples);
    const double fractionMean = static_cast<double>(sum % count) / static_cast<double>(count);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::complex<double>* values = plane.Row(y);
        for (std::uint32_t x = 0; x < width; ++x)
            values[x] = {((values[x].real() - wholeMean) - fractionMean) * kSampleToUnit, 0.0};
    }
    Fft2D(plane, kPositiveExponent);
    return true;
}

double ShownQuantity(const std::complex<double>& value, int view) {
    switch (view) {
        case kViewReal:
            return std::fabs(value.real());
        case kViewImaginary:
            return std::fabs(value.imag());
        default:
            return std::sqrt(value.real() * value.real() + value.imag() * value.imag());
    }
}

}  // namespace

bool ExtractColorPlane(ImageHandle image, ComplexPlane& plane, int channel) {
    return ExtractPlane(image, plane, {Host().lockColorRow, kColourComponents, channel - kRedChannel});
}

bool ExtractGrayPlane(ImageHandle image, ComplexPlane& plane) {
    return ExtractPlane(image, plane, {Host().lockMonoRow, 1, 0});
}

// The largest squared modulus gives the largest modulus: the square root
// keeps the order.
double MaxModulus(const ComplexPlane& plane) {
    double largest = 0.0;
    for (std::uint32_t y = 0; y < plane.Height(); ++y) {
        const std::complex<double>* values = plane.Row(y);
        for (std::uint32_t x = 0; x < plane.Width(); ++x)
            largest =
                std::max(largest, values[x].real() * values[x].real() + values[x].imag() * values[x].imag());
    }
    return std::sqrt(largest);
}

void ScaleSpectrum(const ComplexPlane& plane, double max, const FftViewerSettings& settings,
                   ScaledPlane& scaled) {
    if (!scaled.Resize(plane.Width(), plane.Height())) throw std::bad_alloc();
    const double gain = std::ldexp(1.0, settings.gainExp);
    const double linearFactor = gain / max;
    for (std::uint32_t y = 0; y < plane.Height(); ++y) {
        const std::complex<double>* values = plane.Row(y);
        double* out = scaled.Row(y);
        for (std::uint32_t x = 0; x < plane.Width(); ++x) {
            // Without any spectrum (max 0) every element is black.
            if (max == 0.0) {
                out[x] = 0.0;
                continue;
            }
            const double quantity = ShownQuantity(values[x], settings.view);
            out[x] =
                settings.logScale != 0 ? gain * std::log10(quantity / max + 1.0) : linearFactor * quantity;
        }
    }
}

void SwapQuadrants(ScaledPlane& scaled) {
    const std::uint32_t width = scaled.Width();
    const std::uint32_t height = scaled.Height();
    const std::uint32_t halfWidth = width / 2;
    const std::uint32_t halfHeight = height / 2;
    for (std::uint32_t row = 0; row < halfHeight; ++row) {
        double* upper = scaled.Row(row);
        double* lower = scaled.Row(halfHeight + row);
        std::swap_ranges(upper, upper + halfWidth, lower + halfWidth);
        std::swap_ranges(upper + halfWidth, upper + 2 * halfWidth, lower);
    }
    if (width % 2 != 0)
        for (std::uint32_t row = 0; row < height; ++row)
            scaled.Row(row)[width - 1] = 0.0;
    if (height % 2 != 0) std::fill_n(scaled.Row(height - 1), width, 0.0);
}

bool WriteSpectrum(const ScaledPlane& scaled, ImageHandle output, int channel) {
    const HostServices& host = Host();
    const auto width = static_cast<int>(scaled.Width());
    const auto height = static_cast<int>(scaled.Height());
    // A host may clear an image it resizes, so an output that has the size
    // already is left as it is: the channels written before this one stay.
    ImageSize outputSize;
    const bool sized =
        GetImageSize(host, output, outputSize) && outputSize.width == width && outputSize.height == height;
    if (!sized && (host.resizeImage == nullptr || host.resizeImage(output, width, height) == 0)) return false;
    for (int y = 0; y < height; ++y) {
        LockedRow<Sample> row = LockColorRow(host, output, y);
        if (!row) return false;
        const double* values = scaled.Row(static_cast<std::uint32_t>(y));
        Sample* pixel = row.get();
        for (int x = 0; x < width; ++x, pixel += kColourComponents) {
            const Sample sample = UnitToSample(values[x]);
            if (channel == kGrey)
                pixel[0] = pixel[1] = pixel[2] = sample;
            else
                pixel[channel - kRedChannel] = sample;
        }
    }
    return true;
}

}  // namespace qorv
