// What the tests of the two mapping plug-ins share: a host of their own with
// the real plug-in loaded (its cookie serves the engines' progress), the
// engines of this program bound to that host's services, component planes,
// and a temporary definition folder.
#pragma once

#include "framework/core/host_services.h"
#include "host/core/host.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qorv::mapping_test {

using host::Plane;
using host::PlaneKind;

inline std::string PluginPath(const std::string& name) {
    return std::string(QORV_PLUGIN_DIR) + "/" + name + ".so";
}

// A folder of its own below the system's temporary folder, removed at the end.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() / ("qorv-mapping-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string path() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

// While it lives, files of this process cannot grow past a few bytes: a
// save then opens its file and fails at the write.
class TinyFileLimit {
  public:
    TinyFileLimit() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        tiny.rlim_cur = kBytes;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~TinyFileLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    TinyFileLimit(const TinyFileLimit&) = delete;
    TinyFileLimit& operator=(const TinyFileLimit&) = delete;

  private:
    static constexpr rlim_t kBytes = 16;
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Records the host's window side: progress and change notices.
class RecordingUi : public host::HostUi {
  public:
    struct Change {
        int mode;
        bool colour;
        host::HostImage* colourImage;
    };
    bool Progress(host::PluginLibrary&, int mode, int count, const char*, const char* text) override {
        if (mode == kProgressBegin) {
            progressTexts.emplace_back(text != nullptr ? text : "");
            progressCounts.push_back(count);
        }
        if (mode == kProgressStep) ++steps;
        if (mode == kProgressEnd) ++progressEnds;
        return true;
    }
    void ImageChanged(int mode, bool colourChanged, bool, host::HostImage* colour,
                      host::HostImage*) override {
        changes.push_back({mode, colourChanged, colour});
    }
    std::vector<std::string> progressTexts;
    std::vector<int> progressCounts;
    std::vector<Change> changes;
    int steps = 0;
    int progressEnds = 0;
};

// The host with one mapping plug-in loaded; the engines linked into the
// test reach the host through this program's service table.
class EngineHost {
  public:
    explicit EngineHost(const std::string& plugin, const std::string& folder = {})
        : host_(host::HostConfig{256, folder, {}}) {
        host_.SetUi(&ui_);
        library_ = &host_.Load(PluginPath(plugin));
        for (int index = 0; index < kServiceCount; ++index)
            Host().Store(index, host::Host::GetProc()(index));
        SetHostCookie(library_->cookie());
    }
    ~EngineHost() {
        Host() = HostServices();
        SetHostCookie(nullptr);
    }
    host::Host& host() { return host_; }
    host::PluginLibrary& library() { return *library_; }
    RecordingUi& ui() { return ui_; }

  private:
    RecordingUi ui_;
    host::Host host_;
    host::PluginLibrary* library_ = nullptr;
};

// Samples that exercise every bit: the ends, powers of two and their
// neighbours, and random values.
inline std::vector<Sample> TelltaleSamples(std::size_t count, unsigned seed) {
    std::vector<Sample> samples = {0u,          1u,          2u,          0x7FFFFFFFu,
                                   0x80000000u, 0x80000001u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (int bit = 0; bit < 32; ++bit) {
        const Sample power = Sample{1} << bit;
        samples.insert(samples.end(), {power - 1, power, power + 1, ~power});
    }
    std::mt19937 random(seed);
    while (samples.size() < count)
        samples.push_back(static_cast<Sample>(random()));
    samples.resize(count);
    return samples;
}

// A colour plane whose channels hold the samples in turn, row by row.
inline std::unique_ptr<Plane> ColourPlane(int width, int height, const std::vector<Sample>& samples) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, width, height);
    std::size_t next = 0;
    for (int y = 0; y < height; ++y) {
        Sample* row = plane->Row<Sample>(y);
        for (int x = 0; x < 3 * width; ++x)
            row[x] = samples[next++ % samples.size()];
    }
    return plane;
}

inline std::unique_ptr<Plane> MonoPlane(int width, int height, const std::vector<Sample>& samples) {
    auto plane = std::make_unique<Plane>(PlaneKind::Mono, width, height);
    std::size_t next = 0;
    for (int y = 0; y < height; ++y) {
        Sample* row = plane->Row<Sample>(y);
        for (int x = 0; x < width; ++x)
            row[x] = samples[next++ % samples.size()];
    }
    return plane;
}

// Channel c (0 red, 1 green, 2 blue) of a colour plane, or a mono plane.
inline Sample At(const Plane& plane, int x, int y, int channel = 0) {
    const Sample* row = plane.Row<Sample>(y);
    return plane.kind() == PlaneKind::Colour ? row[3 * x + channel] : row[x];
}

// The sample that a value in [0,1] is written as, computed here: clamped,
// then cut after scaling by 4294967295.999999.
inline Sample Written(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return 0xFFFFFFFFu;
    return static_cast<Sample>(value * 4294967295.999999);
}
inline double ValueOf(Sample sample) {
    return sample * 2.328306436538697e-10;
}

}  // namespace qorv::mapping_test
