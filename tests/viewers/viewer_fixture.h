// What the viewer tests share: a host window side that records what the
// viewers ask of it, the viewer exports of a loaded library, and images.
#pragma once

#include "host/core/host.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qorv::test {

class RecordingUi : public host::HostUi {
  public:
    struct ProgressCall {
        int mode;
        int count;
        std::string caption;
        std::string text;
    };

    bool Progress(host::PluginLibrary& plugin, int mode, int count, const char* caption,
                  const char* text) override;
    bool DocumentInfo(int viewerId, host::DocumentFacts& facts) override;
    void RequestViewerUpdate(host::PluginLibrary& plugin, int viewerId) override;

    // The modes of the progress calls, in order.
    std::vector<int> ProgressModes() const;

    std::vector<ProgressCall> progress;
    std::vector<int> updateRequests;
    std::vector<int> documentQueries;  // viewer ids asked about
    bool knowsDocument = true;
    host::DocumentFacts facts;
    // Runs inside RequestViewerUpdate, as a host that updates at once would.
    std::function<void(int)> onUpdateRequest;
};

struct ViewerExports {
    explicit ViewerExports(const host::PluginLibrary& plugin);
    DllViewerInfoFn info;
    DllCreateViewerInstanceFn create;
    DllDestroyViewerInstanceFn destroy;
    DllFocusViewerInstanceFn focus;
    DllUpdateViewerInstanceFn update;
};

std::string PluginPath(const char* name);

// A whole progress: begin, the steps, end.
std::vector<int> FullProgress(int steps);

// Planes whose samples a function of the position gives.
using PlanePtr = std::unique_ptr<host::Plane>;
PlanePtr MonoImage(int width, int height, const std::function<Sample(int x, int y)>& sample);
PlanePtr ColourImage(int width, int height, const std::function<Sample(int x, int y, int channel)>& sample);

// A plane wave cos(2 pi (across x / width + down y / height)) as samples.
Sample Wave(int x, int y, int width, int height, int across, int down);

}  // namespace qorv::test
