#include "size_apply.h"

#include "framework/core/host_guards.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace qorv {

ApplyOutcome ApplyToPlanes(const PlaneSet& planes, bool cumulative, long long stepsPerPlane, const char* text,
                           const PlaneOperation& colour, const PlaneOperation& alpha) {
    const HostServices& host = Host();
    const ImageHandle sourceColour = cumulative ? planes.dstColour : planes.srcColour;
    const ImageHandle sourceAlpha = cumulative ? planes.dstAlpha : planes.srcAlpha;
    ImageHandle targetColour = planes.dstColour;
    ImageHandle targetAlpha = planes.dstAlpha;
    // A half-written destination is never left for the host to take.
    const auto failedWritten = [&planes] {
        RestoreSource(planes, kSizeMayChange);
        return ApplyOutcome::FailedDestinationWritten;
    };

    // Declared before the progress, so the wrappers outlive its end notice.
    std::optional<WrappedBuffer<RgbSample>> colourBuffer;
    std::optional<WrappedBuffer<Sample>> alphaBuffer;
    if (cumulative && planes.doColour) {
        colourBuffer.emplace(host);
        if (!colourBuffer->ok()) return ApplyOutcome::Failed;
        targetColour = colourBuffer->handle();
    }
    if (cumulative && planes.doAlpha) {
        alphaBuffer.emplace(host);
        if (!alphaBuffer->ok()) return ApplyOutcome::Failed;
        targetAlpha = alphaBuffer->handle();
    }

    ProgressScope progress(host, HostCookieValue());
    const long long steps = stepsPerPlane * (planes.doAlpha ? 2 : 1);
    progress.Begin(static_cast<int>(std::min<long long>(steps, INT_MAX)), nullptr, text);
    bool done = !planes.doColour || colour(sourceColour, targetColour);
    done = done && (!planes.doAlpha || alpha(sourceAlpha, targetAlpha));
    if (!done) return cumulative ? ApplyOutcome::Failed : failedWritten();

    if (cumulative) {
        const bool copied =
            (!planes.doColour || host.copyColorImage(targetColour, 0, planes.dstColour) != 0) &&
            (!planes.doAlpha || host.copyMonoImage(targetAlpha, 0, planes.dstAlpha) != 0);
        if (!copied) return failedWritten();
    }
    progress.End();
    host.imageChanged(kSizeMayChange, planes.doColour, planes.doAlpha, planes.dstColour, planes.dstAlpha);
    return ApplyOutcome::Applied;
}

}  // namespace qorv
