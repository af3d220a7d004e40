#include "viewers/spectrum/spectrum_update.h"

#include "framework/core/host_guards.h"
#include "viewers/common/viewer_frame.h"
#include "viewers/spectrum/spectrum_stages.h"

#include <span>

namespace qorv {

namespace {

constexpr int kStagesPerChannel = 5;
constexpr const char* kProgressText = "Updating FFT view";

// The five stages of one channel, each followed by a progress step.
UpdateOutcome RenderChannel(const FftViewerSettings& settings, ImageHandle image, int channel,
                            ImageHandle output, ComplexPlane& plane, ScaledPlane& scaled,
                            ProgressScope& progress) {
    const bool read =
        channel == kGrey ? ExtractGrayPlane(image, plane) : ExtractColorPlane(image, plane, channel);
    if (!read) return UpdateOutcome::Failed;
    if (!progress.Step()) return UpdateOutcome::Cancelled;
    const double max = MaxModulus(plane);
    if (!progress.Step()) return UpdateOutcome::Cancelled;
    ScaleSpectrum(plane, max, settings, scaled);
    if (!progress.Step()) return UpdateOutcome::Cancelled;
    SwapQuadrants(scaled);
    if (!progress.Step()) return UpdateOutcome::Cancelled;
    if (!WriteSpectrum(scaled, output, channel)) return UpdateOutcome::Failed;
    if (!progress.Step()) return UpdateOutcome::Cancelled;
    return UpdateOutcome::Done;
}

}  // namespace

int UpdateSpectrum(const FftViewerSettings& settings, ImageHandle colourImage, ImageHandle monoImage,
                   ImageHandle output) {
    const HostServices& host = Host();
    if (colourImage == nullptr && monoImage == nullptr) {
        EndProgressWithoutBegin();
        return 1;
    }

    // A colour image is used even when a mono image is given too.
    static constexpr int kColourChannels[] = {kRedChannel, kGreenChannel, kBlueChannel};
    static constexpr int kGreyChannel[] = {kGrey};
    const std::span<const int> channels =
        colourImage != nullptr ? std::span<const int>(kColourChannels) : std::span<const int>(kGreyChannel);
    ImageHandle image = colourImage != nullptr ? colourImage : monoImage;

    ProgressScope progress(host, HostCookieValue());
    progress.Begin(kStagesPerChannel * static_cast<int>(channels.size()), "", kProgressText);
    ComplexPlane plane;
    ScaledPlane scaled;
    for (int channel : channels) {
        const UpdateOutcome outcome =
            RenderChannel(settings, image, channel, output, plane, scaled, progress);
        if (outcome != UpdateOutcome::Done) return UpdateResult(outcome, progress);
    }
    return 1;
}

}  // namespace qorv
