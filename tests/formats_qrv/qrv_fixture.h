// The Qorv_QRV plug-in as the host loads it, with the exports the tests call
// and a scratch folder for files.
#pragma once

#include "host/core/host.h"
#include "tests/formats_qrv/format_exports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qorv::host {

// One image as the tests describe it: its type and its planes' samples.
struct TestImage {
    int type = 2;  // 0 grey, 1 grey with alpha, 2 RGB, 3 RGB with alpha
    int width = 0;
    int height = 0;
    std::vector<Sample> main;   // grey, or red, green, blue per pixel
    std::vector<Sample> alpha;  // types 1 and 3

    bool gray() const { return type < 2; }
    bool hasAlpha() const { return type == 1 || type == 3; }
};

// Samples over the whole 32 bits: the extremes, then random values.
inline TestImage MakeImage(int type, int width, int height, unsigned seed) {
    TestImage image{type, width, height, {}, {}};
    std::mt19937 random(seed);
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    image.main.resize(pixels * (image.gray() ? 1 : 3));
    for (std::size_t i = 0; i < image.main.size(); ++i)
        image.main[i] = i == 0 ? 0u : i == 1 ? 0xFFFFFFFFu : static_cast<Sample>(random());
    if (image.hasAlpha()) {
        image.alpha.resize(pixels);
        for (Sample& sample : image.alpha)
            sample = static_cast<Sample>(random());
    }
    return image;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class QrvFixture : public FormatTest {
  protected:
    QrvFixture() : FormatTest(QORV_PLUGIN_DIR "/Qorv_QRV.so", "qorv-qrv-") {}

    int NewDocument() {
        int doc = 0;
        EXPECT_EQ(create(nullptr, 1, &doc), 1);
        return doc;
    }

    // Puts the image into planes of the host and from there into the document.
    int Put(int doc, int index, const TestImage& image) {
        Plane main(image.gray() ? PlaneKind::Mono : PlaneKind::Colour, image.width, image.height);
        Plane alpha(PlaneKind::Mono, image.width, image.height);
        if (!image.main.empty())
            std::memcpy(main.Data(), image.main.data(), image.main.size() * sizeof(Sample));
        if (!image.alpha.empty())
            std::memcpy(alpha.Data(), image.alpha.data(), image.alpha.size() * sizeof(Sample));
        Plane unused(image.gray() ? PlaneKind::Colour : PlaneKind::Mono, image.width, image.height);
        return put(doc, index, image.width, image.height, image.gray() ? 1 : 0, image.hasAlpha() ? 1 : 0,
                   image.gray() ? main.handle() : unused.handle(),
                   image.gray() ? unused.handle() : main.handle(), alpha.handle());
    }

    // Saves the images as a file through the host's save sequence.
    int SaveImages(const std::string& path, const std::vector<TestImage>& images) {
        const int doc = NewDocument();
        EXPECT_EQ(setCount(doc, static_cast<int>(images.size())), 1);
        for (std::size_t i = 0; i < images.size(); ++i)
            EXPECT_EQ(Put(doc, static_cast<int>(i), images[i]), 1);
        EXPECT_EQ(preSave(nullptr, doc, 0), 1);
        const int result = save(doc, path.c_str());
        destroy(doc);
        return result;
    }

    // Reads image index of a loaded document back from the host's planes.
    bool Fetch(int doc, int index, TestImage& image) {
        int gray = 0, hasAlpha = 0;
        if (info(doc, index, &image.width, &image.height, &gray, &hasAlpha) != 1) return false;
        image.type = (gray != 0 ? 0 : 2) + (hasAlpha != 0 ? 1 : 0);
        Plane grayPlane(PlaneKind::Mono, image.width, image.height);
        Plane colour(PlaneKind::Colour, image.width, image.height);
        Plane alpha(PlaneKind::Mono, image.width, image.height);
        if (getData(doc, index, grayPlane.handle(), colour.handle(), alpha.handle()) != 1) return false;
        const Plane& main = gray != 0 ? grayPlane : colour;
        image.main.assign(reinterpret_cast<const Sample*>(main.Data()),
                          reinterpret_cast<const Sample*>(main.Data() + main.RowBytes() * image.height));
        image.alpha.clear();
        if (hasAlpha != 0)
            image.alpha.assign(
                reinterpret_cast<const Sample*>(alpha.Data()),
                reinterpret_cast<const Sample*>(alpha.Data() + alpha.RowBytes() * image.height));
        return true;
    }

    // Loads a file; the images, or an empty list with result set on failure.
    std::vector<TestImage> LoadImages(const std::string& path, int* result = nullptr) {
        const int doc = NewDocument();
        const int loaded = load(doc, path.c_str());
        if (result != nullptr) *result = loaded;
        std::vector<TestImage> images;
        int count = 0;
        if (loaded == 1 && getCount(doc, &count) == 1) {
            for (int i = 0; i < count; ++i) {
                TestImage image;
                if (Fetch(doc, i, image)) images.push_back(image);
            }
        }
        destroy(doc);
        return images;
    }
};

inline bool operator==(const TestImage& left, const TestImage& right) {
    return left.type == right.type && left.width == right.width && left.height == right.height &&
           left.main == right.main && left.alpha == right.alpha;
}

}  // namespace qorv::host
