#include "gif_test_support.h"

#include <qorv/sample.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qorv::gif_test {

std::vector<Rgb> PatternPalette(int colours, int seed) {
    std::vector<Rgb> palette;
    palette.reserve(static_cast<std::size_t>(colours));
    for (int k = 0; k < colours; ++k)
        palette.push_back({static_cast<std::uint8_t>((k * 37 + seed * 11) % 256),
                           static_cast<std::uint8_t>((k * 91 + 17 + seed * 5) % 256),
                           static_cast<std::uint8_t>((k * 151 + 101 + seed * 3) % 256)});
    return palette;
}

Picture Pattern(int width, int height, int colours, int seed) {
    const std::vector<Rgb> palette = PatternPalette(colours, seed);
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(
                palette[static_cast<std::size_t>((x * 7 + y * 3 + (x / 5) * (y / 3)) % colours)]);
    return picture;
}

namespace {
ColorMapObject* MapOf(const std::vector<Rgb>& palette) {
    if (palette.empty()) return nullptr;
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    return GifMakeMapObject(size, colours.data());
}
}  // namespace

void WriteFixture(const std::filesystem::path& path, const Fixture& fixture) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    ASSERT_NE(gif, nullptr);
    EGifSetGifVersion(gif, fixture.gif89);
    ColorMapObject* global = MapOf(fixture.globalPalette);
    ASSERT_EQ(EGifPutScreenDesc(gif, fixture.width, fixture.height, 8, fixture.background, global), GIF_OK);
    GifFreeMapObject(global);
    if (fixture.loopCount >= 0) {
        const std::uint8_t count[] = {1, static_cast<std::uint8_t>(fixture.loopCount & 0xFF),
                                      static_cast<std::uint8_t>(fixture.loopCount >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, count);
        EGifPutExtensionTrailer(gif);
    }
    for (const std::string& comment : fixture.comments)
        EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, static_cast<int>(comment.size()), comment.data());
    for (const FixtureImage& image : fixture.images) {
        if (!image.control.empty())
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(image.control.size()),
                             image.control.data());
        ColorMapObject* local = MapOf(image.palette);
        // giflib forgets, without freeing, the table of the image before.
        if (local == nullptr && gif->Image.ColorMap != nullptr) {
            GifFreeMapObject(gif->Image.ColorMap);
            gif->Image.ColorMap = nullptr;
        }
        ASSERT_EQ(
            EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced, local),
            GIF_OK);
        GifFreeMapObject(local);
        std::vector<std::uint8_t> indices = image.indices;
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        auto row = [&](int y) { return indices.data() + static_cast<std::size_t>(y) * image.width; };
        if (!image.interlaced) {
            for (int y = 0; y < image.height; ++y)
                ASSERT_EQ(EGifPutLine(gif, row(y), image.width), GIF_OK);
        } else {
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < image.height; y += kStep[pass])
                    ASSERT_EQ(EGifPutLine(gif, row(y), image.width), GIF_OK);
        }
    }
    ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

SlurpedGif Slurp(const std::filesystem::path& path) {
    SlurpedGif result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) return result;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return result;
    }
    char version[7] = {};
    std::ifstream(path, std::ios::binary).read(version, 6);
    result.version = version;
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.background = gif->SBackGroundColor;
    result.globalColours = gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0;
    for (int entry = 0; entry < result.globalColours; ++entry) {
        const GifColorType& colour = gif->SColorMap->Colors[entry];
        result.globalTable.push_back({colour.Red, colour.Green, colour.Blue});
    }
    // Comment and loop extensions, wherever giflib filed them.
    auto comments = [&](const ExtensionBlock* blocks, int count) {
        int current = 0;
        bool loop = false;
        for (int i = 0; i < count; ++i) {
            const ExtensionBlock& block = blocks[i];
            const std::string bytes(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
            if (block.Function != CONTINUE_EXT_FUNC_CODE) {
                current = block.Function;
                loop = current == APPLICATION_EXT_FUNC_CODE && bytes == "NETSCAPE2.0";
                if (current == COMMENT_EXT_FUNC_CODE) result.comments.push_back({bytes});
            } else if (current == COMMENT_EXT_FUNC_CODE) {
                result.comments.back().push_back(bytes);
            } else if (loop && block.ByteCount == 3) {
                result.loopCount = block.Bytes[1] | (block.Bytes[2] << 8);
            }
        }
    };
    comments(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        comments(saved.ExtensionBlocks, saved.ExtensionBlockCount);
        SlurpedGif::Image image{
            saved.ImageDesc.Left,
            saved.ImageDesc.Top,
            saved.ImageDesc.Width,
            saved.ImageDesc.Height,
            saved.ImageDesc.Interlace != 0,
            saved.ImageDesc.ColorMap != nullptr ? saved.ImageDesc.ColorMap->ColorCount : 0,
            {},
            {}};
        const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
        image.indices.assign(saved.RasterBits, saved.RasterBits + count);
        const ColorMapObject* map =
            saved.ImageDesc.ColorMap != nullptr ? saved.ImageDesc.ColorMap : gif->SColorMap;
        for (std::uint8_t index : image.indices) {
            const bool inside = map != nullptr && index < map->ColorCount;
            image.colours.push_back(
                inside ? Rgb{map->Colors[index].Red, map->Colors[index].Green, map->Colors[index].Blue}
                       : Rgb{0, 0, 0});
        }
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            image.hasControl = true;
            image.disposal = control.DisposalMode;
            image.delay = control.DelayTime;
            image.transparentIndex = control.TransparentColor;
        }
        result.images.push_back(std::move(image));
    }
    // The images' interlace flag stays as read; the rows come back in order.
    DGifCloseFile(gif, &error);
    result.ok = true;
    return result;
}

GifPluginTest::GifPluginTest()
    : quantizer(host.Load(std::string(QORV_PLUGIN_DIR) + "/Qorv_Popularity.so")),
      plugin(host.Load(std::string(QORV_PLUGIN_DIR) + "/Qorv_GIF.so")) {
    folder = std::filesystem::temp_directory_path() /
             ("qorv-gif-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    // Popularity keeps the colours exactly when there are no more than asked.
    SetDefault("DefQuant", "Popularity");
}

GifPluginTest::~GifPluginTest() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void GifPluginTest::SetDefault(const std::string& key, const std::string& value) {
    host.settings().Write(plugin.fileName(), key, value);
}

int GifPluginTest::NewDocument() {
    int doc = 0;
    EXPECT_EQ(Export<DllCreateImageDocFn>("dllCreateImageDoc")(nullptr, 1, &doc), 1);
    return doc;
}

int GifPluginTest::Load(const std::filesystem::path& path, int* result) {
    const int doc = NewDocument();
    const int loaded = Export<DllLoadImageFileFn>("dllLoadImageFile")(doc, path.c_str());
    if (result != nullptr) *result = loaded;
    return loaded == 1 ? doc : -1;
}

int GifPluginTest::ImageCount(int doc) {
    int count = -1;
    EXPECT_EQ(Export<DllGetNumImagesFn>("dllGetNumImages")(doc, &count), 1);
    return count;
}

Picture GifPluginTest::Pixels(int doc, int index, int* result) {
    // As a host does: a plane of the size that the image reports.
    int width = 0, height = 0, gray = 0, alpha = 0;
    Export<DllGetImageInfoFn>("dllGetImageInfo")(doc, index, &width, &height, &gray, &alpha);
    host::Plane colour(host::PlaneKind::Colour, width, height);
    const int got =
        Export<DllGetImageDataFn>("dllGetImageData")(doc, index, nullptr, colour.handle(), nullptr);
    if (result != nullptr) *result = got;
    return PictureOf(colour);
}

int GifPluginTest::Put(int doc, int index, const Picture& picture) {
    const std::unique_ptr<host::Plane> colour = PlaneOf(picture);
    return Export<DllPutImageFn>("dllPutImage")(doc, index, picture.width, picture.height, 0, 0, nullptr,
                                                colour->handle(), nullptr);
}

int GifPluginTest::Save(int doc, const std::filesystem::path& path) {
    return Export<DllSaveImageFileFn>("dllSaveImageFile")(doc, path.c_str());
}

std::unique_ptr<host::Plane> PlaneOf(const Picture& picture) {
    auto made = std::make_unique<host::Plane>(host::PlaneKind::Colour, picture.width, picture.height);
    host::Plane& plane = *made;
    for (int y = 0; y < picture.height; ++y) {
        Sample* row = plane.Row<Sample>(y);
        for (int x = 0; x < picture.width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = ByteToSample(picture.at(x, y)[c]);
    }
    return made;
}

Picture PictureOf(const host::Plane& plane) {
    Picture picture{plane.Width(), plane.Height(), {}};
    for (int y = 0; y < plane.Height(); ++y) {
        const Sample* row = plane.Row<Sample>(y);
        for (int x = 0; x < plane.Width(); ++x)
            picture.pixels.push_back(
                {SampleToByte(row[3 * x]), SampleToByte(row[3 * x + 1]), SampleToByte(row[3 * x + 2])});
    }
    return picture;
}

int RunCommand(const std::string& command) {
    const int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::filesystem::path& path) {
    std::string quoted(1, '\'');
    quoted.append(path.string());
    quoted.push_back('\'');
    return quoted;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qorv::gif_test
