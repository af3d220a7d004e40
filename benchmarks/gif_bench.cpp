// GIF loading and saving at 2048 x 2048 (or the side that QORV_BENCH_SIDE
// names): giflib driven directly on an index image, against the plug-in
// through the real host services on the same image.  The plug-in's figures
// include the document, the safe save and the palette checks; both sides read
// and write the same file.
#include "benchmarks/bench_support.h"
#include "host/core/host.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using qorv::bench::Side;
constexpr int kColours = 256;

std::filesystem::path BenchFile(const char* name) {
    return std::filesystem::temp_directory_path() / ("qorv-gif-bench-" + std::to_string(::getpid()) + name);
}

// A picture of many short runs and all 256 entries, so that the coder works
// as on a photograph reduced to a palette.
std::vector<GifByteType> Indices() {
    std::vector<GifByteType> indices(static_cast<std::size_t>(Side()) * Side());
    for (int y = 0; y < Side(); ++y)
        for (int x = 0; x < Side(); ++x)
            indices[static_cast<std::size_t>(y) * Side() + x] =
                static_cast<GifByteType>((x / 3 + y / 5 + ((x * y) >> 7)) % kColours);
    return indices;
}

std::vector<GifColorType> Palette() {
    std::vector<GifColorType> palette(kColours);
    for (int k = 0; k < kColours; ++k)
        palette[k] = {static_cast<GifByteType>(k), static_cast<GifByteType>(255 - k),
                      static_cast<GifByteType>(k * 7)};
    return palette;
}

bool GiflibWrite(const std::filesystem::path& path, std::vector<GifByteType>& indices,
                 const std::vector<GifColorType>& palette) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    ColorMapObject* map = GifMakeMapObject(kColours, palette.data());
    bool ok = EGifPutScreenDesc(gif, Side(), Side(), 8, 0, nullptr) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, Side(), Side(), false, map) == GIF_OK;
    for (int y = 0; ok && y < Side(); ++y)
        ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * Side(), Side()) == GIF_OK;
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool GiflibRead(const std::filesystem::path& path, std::vector<GifByteType>& indices) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return false;
    bool ok = true;
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; ok && record != TERMINATE_RECORD_TYPE;) {
        ok = DGifGetRecordType(gif, &record) == GIF_OK;
        if (ok && record == IMAGE_DESC_RECORD_TYPE) {
            ok = DGifGetImageDesc(gif) == GIF_OK;
            for (int y = 0; ok && y < gif->Image.Height; ++y)
                ok =
                    DGifGetLine(gif, indices.data() + static_cast<std::size_t>(y) * Side(), Side()) == GIF_OK;
        } else if (ok && record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            ok = DGifGetExtension(gif, &code, &block) == GIF_OK;
            while (ok && block != nullptr)
                ok = DGifGetExtensionNext(gif, &block) == GIF_OK;
        }
    }
    return DGifCloseFile(gif, &error) == GIF_OK && ok;
}

// The file both sides read, written once.
const std::filesystem::path& Source() {
    static const std::filesystem::path path = [] {
        std::vector<GifByteType> indices = Indices();
        std::filesystem::path file = BenchFile("-source.gif");
        GiflibWrite(file, indices, Palette());
        return file;
    }();
    return path;
}

// The plug-in of the program's host.
struct PluginSide {
    qorv::host::PluginLibrary& plugin = qorv::bench::RequirePlugin("Qorv_GIF");
    qorv::DllCreateImageDocFn create = plugin.Export<qorv::DllCreateImageDocFn>("dllCreateImageDoc");
    qorv::DllDestroyImageDocFn destroy = plugin.Export<qorv::DllDestroyImageDocFn>("dllDestroyImageDoc");
    qorv::DllLoadImageFileFn load = plugin.Export<qorv::DllLoadImageFileFn>("dllLoadImageFile");
    qorv::DllSaveImageFileFn save = plugin.Export<qorv::DllSaveImageFileFn>("dllSaveImageFile");
};

void BM_GifLoadGiflib(benchmark::State& state) {
    std::vector<GifByteType> indices(static_cast<std::size_t>(Side()) * Side());
    for (auto _ : state)
        if (!GiflibRead(Source(), indices)) state.SkipWithError("giflib could not read");
}

void BM_GifLoadPlugin(benchmark::State& state) {
    PluginSide side;
    for (auto _ : state) {
        int doc = 0;
        side.create(nullptr, 1, &doc);
        if (side.load(doc, Source().c_str()) != 1) state.SkipWithError("the plug-in could not read");
        side.destroy(doc);
    }
}

void BM_GifSaveGiflib(benchmark::State& state) {
    std::vector<GifByteType> indices(static_cast<std::size_t>(Side()) * Side());
    GiflibRead(Source(), indices);
    const std::vector<GifColorType> palette = Palette();
    const std::filesystem::path out = BenchFile("-giflib.gif");
    for (auto _ : state)
        if (!GiflibWrite(out, indices, palette)) state.SkipWithError("giflib could not write");
    std::filesystem::remove(out);
}

void BM_GifSavePlugin(benchmark::State& state) {
    PluginSide side;
    int doc = 0;
    side.create(nullptr, 1, &doc);
    if (side.load(doc, Source().c_str()) != 1) state.SkipWithError("the plug-in could not read");
    const std::filesystem::path out = BenchFile("-plugin.gif");
    for (auto _ : state)
        if (side.save(doc, out.c_str()) != 1) state.SkipWithError("the plug-in could not write");
    side.destroy(doc);
    std::filesystem::remove(out);
}

BENCHMARK(BM_GifLoadGiflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifLoadPlugin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifSaveGiflib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GifSavePlugin)->Unit(benchmark::kMillisecond);

}  // namespace
