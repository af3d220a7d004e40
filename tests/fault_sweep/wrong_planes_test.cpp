// Planes of another size or kind, or none, handed to dllGetImageData: every
// format refuses them with a message and writes nothing, for the grey, the
// colour and the alpha planes of a small file of each kind; handed to
// dllPutImage, they are refused before a row is read.  A host sizes these
// planes itself, and one that gets it wrong must not have rows written or
// read past their ends.
#include "tests/fault_sweep/operation_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qorv::fault_sweep {
namespace {

using host::Plane;
using host::PlaneKind;

constexpr int kWidth = 5;
constexpr int kHeight = 4;
// What the planes hold before the call, so that any write shows.
constexpr std::uint8_t kUntouched = 0xA5;

void PutLittle(Bytes& bytes, std::uint32_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A bottom-up Windows 3.1 bitmap: at 8 bits with a palette of four entries,
// at 24 bits of colours.
Bytes BitmapFile(int bitsPerPixel) {
    constexpr int kFileHeader = 14;
    constexpr int kInfoHeader = 40;
    constexpr int kRowAlignment = 4;
    const int entries = bitsPerPixel == 8 ? 4 : 0;
    const int rowBytes = (kWidth * bitsPerPixel / 8 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const int offset = kFileHeader + kInfoHeader + 4 * entries;
    Bytes file = {'B', 'M'};
    PutLittle(file, static_cast<std::uint32_t>(offset + rowBytes * kHeight), 4);
    PutLittle(file, 0, 4);
    PutLittle(file, static_cast<std::uint32_t>(offset), 4);
    PutLittle(file, kInfoHeader, 4);
    PutLittle(file, kWidth, 4);
    PutLittle(file, kHeight, 4);
    PutLittle(file, 1, 2);  // planes
    PutLittle(file, static_cast<std::uint32_t>(bitsPerPixel), 2);
    PutLittle(file, 0, 4);  // no compression
    PutLittle(file, static_cast<std::uint32_t>(rowBytes * kHeight), 4);
    PutLittle(file, 0, 4);
    PutLittle(file, 0, 4);
    PutLittle(file, static_cast<std::uint32_t>(entries), 4);
    PutLittle(file, 0, 4);
    for (int entry = 0; entry < entries; ++entry)
        file.insert(file.end(),
                    {static_cast<std::uint8_t>(entry * 60), 200, static_cast<std::uint8_t>(entry * 20), 0});
    for (int y = 0; y < kHeight; ++y) {
        const std::size_t rowStart = file.size();
        for (int x = 0; x < kWidth; ++x) {
            if (entries != 0)
                file.push_back(static_cast<std::uint8_t>((x + y) % entries));
            else
                file.insert(file.end(), {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50),
                                         static_cast<std::uint8_t>((x + y) * 20)});
        }
        file.resize(rowStart + static_cast<std::size_t>(rowBytes), 0);
    }
    return file;
}

// Samples of a few values over the whole plane.
void FillPattern(Plane& plane, unsigned seed) {
    auto* samples = reinterpret_cast<Sample*>(plane.Data());
    const std::size_t count = plane.RowBytes() / sizeof(Sample) * static_cast<std::size_t>(plane.Height());
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<Sample>((i * 7 + seed) % 16) * 0x11111111u;
}

// Three images of the kinds that only this format holds: grey, grey with
// alpha, colour with alpha.
std::string QrvFile() {
    std::string path = ScratchFolder() + "/wrong-planes.qrv";
    host::FormatDocument document(Plugin("Qorv_QRV"), nullptr, true);
    Plane grey(PlaneKind::Mono, kWidth, kHeight);
    Plane colour(PlaneKind::Colour, kWidth, kHeight);
    Plane alpha(PlaneKind::Mono, kWidth, kHeight);
    FillPattern(grey, 1);
    FillPattern(colour, 2);
    FillPattern(alpha, 3);
    EXPECT_EQ(document.SetImageCount(3), 1);
    EXPECT_EQ(document.PutImage(0, kWidth, kHeight, true, false, grey.handle(), nullptr, nullptr), 1);
    EXPECT_EQ(document.PutImage(1, kWidth, kHeight, true, true, grey.handle(), nullptr, alpha.handle()), 1);
    EXPECT_EQ(document.PutImage(2, kWidth, kHeight, false, true, nullptr, colour.handle(), alpha.handle()),
              1);
    EXPECT_EQ(document.Save(path), 1) << Plugin("Qorv_QRV").LastMessage();
    return path;
}

std::string GifFile() {
    std::string path = ScratchFolder() + "/wrong-planes.gif";
    host::FormatDocument document(Plugin("Qorv_GIF"), nullptr, true);
    Plane colour(PlaneKind::Colour, kWidth, kHeight);
    FillPattern(colour, 4);
    EXPECT_EQ(PutColourImage(document, colour), 1);
    EXPECT_EQ(document.Save(path), 1) << Plugin("Qorv_GIF").LastMessage();
    return path;
}

std::string BitmapPath(int bitsPerPixel) {
    std::string path = ScratchFolder() + "/wrong-planes-" + std::to_string(bitsPerPixel) + ".bmp";
    WriteFile(path, BitmapFile(bitsPerPixel));
    return path;
}

// One image of a small file, and what it is.
struct FileImage {
    std::string name;
    std::string library;
    std::string (*file)();
    int index;
    bool grey;
    bool alpha;
};

void PrintTo(const FileImage& image, std::ostream* out) {
    *out << image.name;
}

// The plane that takes a role's place: of another size, of the other kind,
// or none.
struct WrongPlane {
    const char* name;
    int width;
    int height;
    bool otherKind;
    bool missing;
};

constexpr WrongPlane kWrongPlanes[] = {
    {"narrower", kWidth - 1, kHeight, false, false},     {"shorter", kWidth, kHeight - 1, false, false},
    {"wider", kWidth + 1, kHeight, false, false},        {"0 x 0", 0, 0, false, false},
    {"of the other kind", kWidth, kHeight, true, false}, {"missing", 0, 0, false, true},
};

enum class Role { Main, Alpha };

using Planes = std::vector<std::unique_ptr<Plane>>;

bool Untouched(const Plane& plane) {
    const Bytes bytes = PlaneBytes(plane);
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == kUntouched; });
}

// The planes handed for a grey or colour image, with or without alpha, each
// of the image's size and holding fill; the wrong plane, when there is one,
// takes the place of the plane of its role.
struct HandedPlanes {
    Planes planes;
    ImageHandle gray = nullptr;
    ImageHandle colour = nullptr;
    ImageHandle alpha = nullptr;
};

HandedPlanes HandPlanes(bool grey, bool alpha, std::uint8_t fill, std::optional<Role> role = std::nullopt,
                        const WrongPlane* wrong = nullptr) {
    HandedPlanes handed;
    const PlaneKind kinds[] = {grey ? PlaneKind::Mono : PlaneKind::Colour, PlaneKind::Mono};
    const Role roles[] = {Role::Main, Role::Alpha};
    ImageHandle handles[2] = {};
    for (int i = 0; i < (alpha ? 2 : 1); ++i) {
        const bool replaced = role == roles[i];
        if (replaced && wrong->missing) continue;
        PlaneKind kind = kinds[i];
        if (replaced && wrong->otherKind)
            kind = kind == PlaneKind::Mono ? PlaneKind::Colour : PlaneKind::Mono;
        Plane& plane = *handed.planes.emplace_back(std::make_unique<Plane>(
            kind, replaced ? wrong->width : kWidth, replaced ? wrong->height : kHeight));
        std::fill_n(plane.Data(), plane.RowBytes() * static_cast<std::size_t>(plane.Height()), fill);
        handles[i] = plane.handle();
    }
    (grey ? handed.gray : handed.colour) = handles[0];
    handed.alpha = handles[1];
    return handed;
}

std::vector<Role> RolesOf(bool alpha) {
    return alpha ? std::vector{Role::Main, Role::Alpha} : std::vector{Role::Main};
}

std::string Describe(Role role, bool grey, const WrongPlane& wrong) {
    return std::string(role == Role::Alpha ? "alpha" : grey ? "grey" : "colour") + " plane " + wrong.name;
}

class WrongPlanesTest : public ::testing::TestWithParam<FileImage> {
  protected:
    host::PluginLibrary& format() { return Plugin(GetParam().library); }

    int GetData(host::FormatDocument& document, const HandedPlanes& handed) {
        return document.ImageData(GetParam().index, handed.gray, handed.colour, handed.alpha);
    }
};

TEST_P(WrongPlanesTest, APlaneOfAnotherSizeOrKindOrNoneIsRefusedWithAMessageAndNothingWritten) {
    const FileImage& image = GetParam();
    host::FormatDocument document(format(), nullptr, true);
    ASSERT_EQ(document.Load(image.file()), 1) << format().LastMessage();
    int width = 0, height = 0;
    bool grey = false, alpha = false;
    ASSERT_EQ(document.ImageInfo(image.index, width, height, grey, alpha), 1);
    ASSERT_EQ(std::vector({width, height}), std::vector({kWidth, kHeight}));
    ASSERT_EQ(grey, image.grey);
    ASSERT_EQ(alpha, image.alpha);

    // The right planes load, and those that the image does not need may be null.
    {
        const HandedPlanes handed = HandPlanes(image.grey, image.alpha, kUntouched);
        EXPECT_EQ(GetData(document, handed), 1) << format().LastMessage();
        for (const auto& plane : handed.planes)
            EXPECT_FALSE(Untouched(*plane)) << "a plane left unwritten";
    }

    for (const Role role : RolesOf(image.alpha)) {
        for (const WrongPlane& wrong : kWrongPlanes) {
            SCOPED_TRACE(Describe(role, image.grey, wrong));
            const HandedPlanes handed = HandPlanes(image.grey, image.alpha, kUntouched, role, &wrong);
            EXPECT_EQ(GetData(document, handed), 0);
            EXPECT_NE(format().LastMessage(), "");
            for (const auto& plane : handed.planes) {
                EXPECT_TRUE(Untouched(*plane)) << "a plane written";
                EXPECT_EQ(plane->LockedRows(), 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WrongPlanesTest,
    ::testing::Values(FileImage{"QRV_Grey", "Qorv_QRV", QrvFile, 0, true, false},
                      FileImage{"QRV_GreyWithAlpha", "Qorv_QRV", QrvFile, 1, true, true},
                      FileImage{"QRV_ColourWithAlpha", "Qorv_QRV", QrvFile, 2, false, true},
                      FileImage{"BMP_Colour", "Qorv_BMP", [] { return BitmapPath(24); }, 0, false, false},
                      FileImage{"BMP_Palette", "Qorv_BMP", [] { return BitmapPath(8); }, 0, false, false},
                      FileImage{"GIF_Palette", "Qorv_GIF", GifFile, 0, false, false}),
    [](const ::testing::TestParamInfo<FileImage>& info) { return info.param.name; });

// An image that a host puts, and what it is.
struct PutImage {
    std::string name;
    std::string library;
    bool grey;
    bool alpha;
};

void PrintTo(const PutImage& image, std::ostream* out) {
    *out << image.name;
}

class WrongPutPlanesTest : public ::testing::TestWithParam<PutImage> {};

// The planes that a host puts are read as the image's size says: others are
// refused before a row is read, and the document keeps what it held.
TEST_P(WrongPutPlanesTest, APlaneOfAnotherSizeOrKindOrNoneIsRefusedWithAMessageAndTheImageKept) {
    const PutImage& image = GetParam();
    host::PluginLibrary& format = Plugin(image.library);
    host::FormatDocument document(format, nullptr, true);
    ASSERT_EQ(document.SetImageCount(1), 1);
    constexpr std::uint8_t kHeld = 0x3C;
    const auto put = [&](const HandedPlanes& handed) {
        return document.PutImage(0, kWidth, kHeight, image.grey, image.alpha, handed.gray, handed.colour,
                                 handed.alpha);
    };
    const auto heldBytes = [&] {
        const HandedPlanes target = HandPlanes(image.grey, image.alpha, kUntouched);
        EXPECT_EQ(document.ImageData(0, target.gray, target.colour, target.alpha), 1) << format.LastMessage();
        std::vector<Bytes> bytes;
        for (const auto& plane : target.planes)
            bytes.push_back(PlaneBytes(*plane));
        return bytes;
    };
    ASSERT_EQ(put(HandPlanes(image.grey, image.alpha, kHeld)), 1) << format.LastMessage();
    const std::vector<Bytes> held = heldBytes();

    for (const Role role : RolesOf(image.alpha)) {
        for (const WrongPlane& wrong : kWrongPlanes) {
            SCOPED_TRACE(Describe(role, image.grey, wrong));
            const HandedPlanes handed = HandPlanes(image.grey, image.alpha, kUntouched, role, &wrong);
            EXPECT_EQ(put(handed), 0);
            EXPECT_NE(format.LastMessage(), "");
            for (const auto& plane : handed.planes)
                EXPECT_EQ(plane->LockedRows(), 0);
            EXPECT_EQ(heldBytes(), held) << "the image put before is lost";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, WrongPutPlanesTest,
                         ::testing::Values(PutImage{"QRV_GreyWithAlpha", "Qorv_QRV", true, true},
                                           PutImage{"QRV_ColourWithAlpha", "Qorv_QRV", false, true},
                                           PutImage{"BMP_Colour", "Qorv_BMP", false, false},
                                           PutImage{"GIF_Colour", "Qorv_GIF", false, false}),
                         [](const ::testing::TestParamInfo<PutImage>& info) { return info.param.name; });

}  // namespace
}  // namespace qorv::fault_sweep
