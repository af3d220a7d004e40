#include "tests/viewers/viewer_fixture.h"

#include <qorv/sample.h>

#include <cmath>
#include <numbers>

namespace qorv::test {

bool RecordingUi::Progress(host::PluginLibrary&, int mode, int count, const char* caption, const char* text) {
    progress.push_back({mode, count, caption != nullptr ? caption : "", text != nullptr ? text : ""});
    return true;
}

bool RecordingUi::DocumentInfo(int viewerId, host::DocumentFacts& documentFacts) {
    documentQueries.push_back(viewerId);
    if (!knowsDocument) return false;
    documentFacts = facts;
    return true;
}

void RecordingUi::RequestViewerUpdate(host::PluginLibrary&, int viewerId) {
    updateRequests.push_back(viewerId);
    if (onUpdateRequest) onUpdateRequest(viewerId);
}

std::vector<int> RecordingUi::ProgressModes() const {
    std::vector<int> modes;
    for (const ProgressCall& call : progress)
        modes.push_back(call.mode);
    return modes;
}

std::vector<int> FullProgress(int steps) {
    std::vector<int> modes{kProgressBegin};
    modes.insert(modes.end(), static_cast<std::size_t>(steps), kProgressStep);
    modes.push_back(kProgressEnd);
    return modes;
}

ViewerExports::ViewerExports(const host::PluginLibrary& plugin)
    : info(plugin.Export<DllViewerInfoFn>("dllViewerInfo")),
      create(plugin.Export<DllCreateViewerInstanceFn>("dllCreateViewerInstance")),
      destroy(plugin.Export<DllDestroyViewerInstanceFn>("dllDestroyViewerInstance")),
      focus(plugin.Export<DllFocusViewerInstanceFn>("dllFocusViewerInstance")),
      update(plugin.Export<DllUpdateViewerInstanceFn>("dllUpdateViewerInstance")) {}

std::string PluginPath(const char* name) {
    return std::string(QORV_PLUGIN_DIR) + "/" + name + ".so";
}

PlanePtr MonoImage(int width, int height, const std::function<Sample(int, int)>& sample) {
    auto plane = std::make_unique<host::Plane>(host::PlaneKind::Mono, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane->Row<Sample>(y)[x] = sample(x, y);
    return plane;
}

PlanePtr ColourImage(int width, int height, const std::function<Sample(int, int, int)>& sample) {
    auto plane = std::make_unique<host::Plane>(host::PlaneKind::Colour, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                plane->Row<Sample>(y)[3 * x + channel] = sample(x, y, channel);
    return plane;
}

Sample Wave(int x, int y, int width, int height, int across, int down) {
    const double phase = 2 * std::numbers::pi * (across * x / double(width) + down * y / double(height));
    return UnitToSample(0.5 + 0.4 * std::cos(phase));
}

}  // namespace qorv::test
