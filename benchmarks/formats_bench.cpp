// Loading and saving 2048 x 2048 images (or squares of the side that
// QORV_BENCH_SIDE names) through the QRV and BMP plug-ins, as the host does
// it, beside the libraries they are measured against: zlib on the same bytes
// for QRV, ImageMagick on the same file for BMP.  Both are reached at run
// time, so a machine without them skips their rows.
#include "benchmarks/bench_support.h"
#include "host/core/host.h"

#include <qorv/sample.h>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorv::host {
namespace {

// A picture with smooth areas, edges and noise, so that neither codec meets
// only its easiest case.
std::uint8_t PictureByte(int x, int y, int channel, std::uint32_t& noise) {
    noise = noise * 1664525u + 1013904223u;
    const int smooth = (x * (channel + 1) + y * (3 - channel)) / 16;
    const int edge = ((x / 256 + y / 256) % 2) * 64;
    return static_cast<std::uint8_t>(smooth + edge + static_cast<int>(noise >> 29));
}

void FillPicture(Plane& colour) {
    std::uint32_t noise = 1;
    for (int y = 0; y < bench::Side(); ++y) {
        Sample* row = colour.Row<Sample>(y);
        for (int x = 0; x < bench::Side(); ++x)
            for (int channel = 0; channel < 3; ++channel)
                row[3 * x + channel] = ByteToSample(PictureByte(x, y, channel, noise));
    }
}

std::string BenchFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("qorv-bench-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// One format plug-in of the program's host, with a picture in a colour plane.
struct FormatRig {
    PluginLibrary& plugin;
    Plane colour{PlaneKind::Colour, bench::Side(), bench::Side()};
    Plane mono{PlaneKind::Mono, bench::Side(), bench::Side()};

    explicit FormatRig(const char* library) : plugin(bench::RequirePlugin(library)) { FillPicture(colour); }

    int Save(const std::string& path) {
        int doc = 0;
        plugin.Export<DllCreateImageDocFn>("dllCreateImageDoc")(nullptr, 1, &doc);
        plugin.Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1);
        int result = plugin.Export<DllPutImageFn>("dllPutImage")(
            doc, 0, bench::Side(), bench::Side(), 0, 0, mono.handle(), colour.handle(), mono.handle());
        if (result == 1) result = plugin.Export<DllSaveImageFileFn>("dllSaveImageFile")(doc, path.c_str());
        plugin.Export<DllDestroyImageDocFn>("dllDestroyImageDoc")(doc);
        return result;
    }

    int Load(const std::string& path, Plane& into) {
        int doc = 0;
        plugin.Export<DllCreateImageDocFn>("dllCreateImageDoc")(nullptr, 1, &doc);
        int result = plugin.Export<DllLoadImageFileFn>("dllLoadImageFile")(doc, path.c_str());
        if (result == 1)
            result = plugin.Export<DllGetImageDataFn>("dllGetImageData")(doc, 0, mono.handle(), into.handle(),
                                                                         mono.handle());
        plugin.Export<DllDestroyImageDocFn>("dllDestroyImageDoc")(doc);
        return result;
    }
};

// A shared library's functions, looked up by name when it is there.
class Library {
  public:
    explicit Library(const char* name) : handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    explicit operator bool() const { return handle_ != nullptr; }
    template <class Fn>
    Fn Get(const char* name) const {
        return reinterpret_cast<Fn>(::dlsym(handle_, name));
    }

  private:
    void* handle_;
};

// --- QRV against zlib on the same bytes --------------------------------------

void QrvSave(benchmark::State& state) {
    FormatRig rig("Qorv_QRV");
    const std::string path = BenchFile("save.qrv");
    for (auto _ : state)
        if (rig.Save(path) != 1) state.SkipWithError("save failed");
    std::filesystem::remove(path);
}

void QrvLoad(benchmark::State& state) {
    FormatRig rig("Qorv_QRV");
    const std::string path = BenchFile("load.qrv");
    if (rig.Save(path) != 1) state.SkipWithError("save failed");
    Plane into(PlaneKind::Colour, bench::Side(), bench::Side());
    for (auto _ : state)
        if (rig.Load(path, into) != 1) state.SkipWithError("load failed");
    std::filesystem::remove(path);
}

using CompressFn = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long, int);
using UncompressFn = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);
using BoundFn = unsigned long (*)(unsigned long);
constexpr int kZlibDefaultLevel = -1;

// The raw bytes of a QRV record of the picture: big-endian samples.
std::vector<unsigned char> QrvRawBytes() {
    Plane colour(PlaneKind::Colour, bench::Side(), bench::Side());
    FillPicture(colour);
    std::vector<unsigned char> raw(colour.RowBytes() * bench::Side());
    const auto* samples = reinterpret_cast<const Sample*>(colour.Data());
    for (std::size_t i = 0; i < raw.size() / 4; ++i)
        for (int byte = 0; byte < 4; ++byte)
            raw[4 * i + byte] = static_cast<unsigned char>(samples[i] >> (24 - 8 * byte));
    return raw;
}

void ZlibCompress(benchmark::State& state) {
    Library zlib("libz.so.1");
    if (!zlib) return state.SkipWithError("no zlib");
    const std::vector<unsigned char> raw = QrvRawBytes();
    std::vector<unsigned char> out(zlib.Get<BoundFn>("compressBound")(raw.size()));
    for (auto _ : state) {
        unsigned long size = out.size();
        zlib.Get<CompressFn>("compress2")(out.data(), &size, raw.data(), raw.size(), kZlibDefaultLevel);
        benchmark::DoNotOptimize(size);
    }
}

void ZlibUncompress(benchmark::State& state) {
    Library zlib("libz.so.1");
    if (!zlib) return state.SkipWithError("no zlib");
    const std::vector<unsigned char> raw = QrvRawBytes();
    std::vector<unsigned char> packed(zlib.Get<BoundFn>("compressBound")(raw.size()));
    unsigned long packedSize = packed.size();
    zlib.Get<CompressFn>("compress2")(packed.data(), &packedSize, raw.data(), raw.size(), kZlibDefaultLevel);
    // Decoding a file takes memory for its pixels: like the plug-in, zlib
    // writes into memory taken for each decoding.
    for (auto _ : state) {
        const auto out = std::make_unique_for_overwrite<unsigned char[]>(raw.size());
        unsigned long size = raw.size();
        zlib.Get<UncompressFn>("uncompress")(out.get(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.get());
    }
}

// --- 24-bit BMP against ImageMagick on the same file -------------------------

// The two saves do the same work: each starts from pixels held in memory in
// its own layout (no decoding timed), writes the same 24-bit file (but for
// the header's image-size field) and replaces the one of the last run in
// the temporary folder.  Ours goes through the exports as the host saves: a
// new document, the put samples narrowed to bytes, a temporary file renamed
// over the old one.  The wand encodes its pixel cache and truncates the old
// file in place.  Neither syncs.
void BmpSave(benchmark::State& state) {
    FormatRig rig("Qorv_BMP");
    const std::string path = BenchFile("save.bmp");
    for (auto _ : state)
        if (rig.Save(path) != 1) state.SkipWithError("save failed");
    std::filesystem::remove(path);
}

void BmpLoad(benchmark::State& state) {
    FormatRig rig("Qorv_BMP");
    const std::string path = BenchFile("load.bmp");
    if (rig.Save(path) != 1) state.SkipWithError("save failed");
    Plane into(PlaneKind::Colour, bench::Side(), bench::Side());
    for (auto _ : state)
        if (rig.Load(path, into) != 1) state.SkipWithError("load failed");
    std::filesystem::remove(path);
}

// The few calls of ImageMagick's wand interface that a read and a write take.
struct Magick {
    Library library{"libMagickWand-6.Q16.so.6"};
    void (*genesis)() = library ? library.Get<void (*)()>("MagickWandGenesis") : nullptr;
    void* (*newWand)() = library ? library.Get<void* (*)()>("NewMagickWand") : nullptr;
    void* (*destroyWand)(void*) = library ? library.Get<void* (*)(void*)>("DestroyMagickWand") : nullptr;
    int (*read)(void*, const char*) = library ? library.Get<int (*)(void*, const char*)>("MagickReadImage")
                                              : nullptr;
    int (*write)(void*, const char*) = library ? library.Get<int (*)(void*, const char*)>("MagickWriteImage")
                                               : nullptr;

    bool ready() const { return genesis && newWand && destroyWand && read && write; }
};

// The same 24-bit file as the plug-in writes, for ImageMagick to read.
std::string WrittenBmp(const char* name) {
    FormatRig rig("Qorv_BMP");
    std::string path = BenchFile(name);
    if (rig.Save(path) != 1) throw std::runtime_error("save failed");
    return path;
}

void MagickBmpLoad(benchmark::State& state) {
    Magick magick;
    if (!magick.ready()) return state.SkipWithError("no ImageMagick");
    magick.genesis();
    const std::string path = WrittenBmp("magick-load.bmp");
    for (auto _ : state) {
        void* wand = magick.newWand();
        if (magick.read(wand, path.c_str()) == 0) state.SkipWithError("read failed");
        magick.destroyWand(wand);
    }
    std::filesystem::remove(path);
}

void MagickBmpSave(benchmark::State& state) {
    Magick magick;
    if (!magick.ready()) return state.SkipWithError("no ImageMagick");
    magick.genesis();
    const std::string source = WrittenBmp("magick-source.bmp");
    const std::string target = "BMP3:" + BenchFile("magick-save.bmp");
    void* wand = magick.newWand();
    if (magick.read(wand, source.c_str()) == 0) state.SkipWithError("read failed");
    for (auto _ : state)
        if (magick.write(wand, target.c_str()) == 0) state.SkipWithError("write failed");
    magick.destroyWand(wand);
    std::filesystem::remove(source);
    std::filesystem::remove(target.substr(5));
}

BENCHMARK(QrvSave)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(QrvLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BmpSave)->Unit(benchmark::kMillisecond);
BENCHMARK(MagickBmpSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BmpLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(MagickBmpLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorv::host
