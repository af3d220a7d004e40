// What the benchmark cases share: the side of their pictures and how long
// they run; the program's one host, with every plug-in of the build loaded and kept for all cases; the
// memory a run takes at its peak; the noise pictures; and the PPM copy of a
// picture for the peers.
#pragma once

#include "framework/core/host_services.h"
#include "host/core/host.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace qorv::bench {

// The pictures are squares of 2048 unless QORV_BENCH_SIDE names another side
// (benchmarks/compare --side), so that the same cases show how time and
// memory grow with the pixels.  The smallest side keeps an eighth of it a
// few pixels wide; the largest keeps a picture within a document's 2^28
// pixels.
constexpr int kStandardSide = 2048;
constexpr int kSmallestSide = 64;
constexpr int kLargestSide = 16384;

inline int Side() {
    static const int side = [] {
        const char* text = std::getenv("QORV_BENCH_SIDE");
        if (text == nullptr || *text == '\0') return kStandardSide;
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end != '\0' || value < kSmallestSide || value > kLargestSide) {
            std::fprintf(stderr, "QORV_BENCH_SIDE=%s: the side must be a whole number from %d to %d\n", text,
                         kSmallestSide, kLargestSide);
            std::exit(EXIT_FAILURE);
        }
        return static_cast<int>(value);
    }();
    return side;
}

// Set (to anything) by the run of ./check that shows every case working:
// each case runs once, and the comparison's longer runs are left out.
inline bool OnceEach() {
    static const bool once = std::getenv("QORV_BENCH_ONCE") != nullptr;
    return once;
}

// The cases whose runs the comparison takes over more time than the library's
// default, for a steadier figure; applied at registration.
constexpr double kLongRunSeconds = 2;
inline void LongRuns(benchmark::internal::Benchmark* bench) {
    if (OnceEach())
        bench->Iterations(1);
    else
        bench->MinTime(kLongRunSeconds);
}

// A length given for the standard side, scaled to the side in use and
// rounded: the 1920 x 1080 frame is 7680 x 4320 beside a side of 8192.
inline int Scaled(int standardLength) {
    return static_cast<int>((static_cast<long long>(standardLength) * Side() + kStandardSide / 2) /
                            kStandardSide);
}

// The pixels of a square picture, for the cases' "pixels" counters.
inline double SquarePixels() {
    return static_cast<double>(Side()) * Side();
}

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
