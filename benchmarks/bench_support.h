// What the benchmark cases share: the program's one host, with every plug-in
// of the build loaded and kept for all cases; the memory a run takes at its
// peak; the noise pictures; and the PPM copy of a picture for the peers.
#pragma once

#include "framework/core/host_services.h"
#include "host/core/host.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace qorv::bench {

// Resident memory as the kernel counts it, in bytes: "VmRSS" now, "VmHWM" the
// peak since the last ResetPeakMemory.
inline long long StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size()) * 1024;
    return 0;
}
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The host, made on first use.  A library that does not load is left out:
// the cases that need it report so.  The engines linked into this program
// reach the host through their own service table, as a plug-in does.
inline host::Host& SharedHost() {
    static host::Host& shared = []() -> host::Host& {
        static host::Host qorvHost;
        qorvHost.LoadFolder(QORV_PLUGIN_DIR);
        for (int index = 0; index < kServiceCount; ++index)
            Host().Store(index, host::Host::GetProc()(index));
        return qorvHost;
    }();
    return shared;
}

// A loaded plug-in by its file name ("Qorv_Levels"), or null.
inline host::PluginLibrary* FindPlugin(const std::string& fileName) {
    for (const auto& plugin : SharedHost().plugins())
        if (plugin->fileName() == fileName) return plugin.get();
    return nullptr;
}

// The same, for the cases that cannot go on without it.
inline host::PluginLibrary& RequirePlugin(const std::string& fileName) {
    host::PluginLibrary* plugin = FindPlugin(fileName);
    if (plugin == nullptr) throw std::runtime_error(fileName + " is not built");
    return *plugin;
}

// The engines of this program call the host as this plug-in, so that their
// progress steps go to it; null when it is not built.
inline host::PluginLibrary* ServeAs(const std::string& fileName) {
    host::PluginLibrary* plugin = FindPlugin(fileName);
    SetHostCookie(plugin != nullptr ? plugin->cookie() : nullptr);
    return plugin;
}

// The seconds that one host copy of a colour plane takes, over a few runs:
// the yardstick of the "copies" counters.
inline double SecondsPerCopy(host::Plane& source, host::Plane& working) {
    constexpr int kCopyRuns = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < kCopyRuns; ++run)
        Host().copyColorImage(source.handle(), 0, working.handle());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCopyRuns;
}

// A small deterministic generator, so that the pictures are the same on
// every machine.
class SampleSource {
  public:
    explicit SampleSource(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state_ >> 32);
    }

  private:
    std::uint64_t state_;
};

// Fills a plane of the given samples a pixel with noise.
inline void FillPlane(host::Plane& plane, int samplesPerPixel, std::uint64_t seed) {
    SampleSource source(seed);
    for (int y = 0; y < plane.Height(); ++y) {
        Sample* row = plane.Row<Sample>(y);
        for (int x = 0; x < samplesPerPixel * plane.Width(); ++x)
            row[x] = source.Next();
    }
}

// Where QORV_BENCH_PHOTO asks for a copy of the picture, or null.
inline const char* PhotoPath() {
    return std::getenv("QORV_BENCH_PHOTO");
}

// A binary PPM of 8-bit red, green and blue bytes in row order.
inline void WritePpm(const char* path, int width, int height, const std::uint8_t* bytes) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << width << " " << height << "\n255\n";
    file.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(3LL * width * height));
}

}  // namespace qorv::bench
