#include "qrv_document.h"

#include "formats/common/accept_image_planes.h"
#include "formats/common/read_file.h"
#include "framework/core/export_frame.h"
#include "framework/core/host_guards.h"
#include "framework/core/safe_save.h"
#include "qrv_dialogs.h"
#include "qrv_limits.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace qorv {

namespace {

constexpr std::uint32_t kNullParentSize = 100;

void EndProgress() {
    if (Host().progress != nullptr) Host().progress(HostCookieValue(), kProgressEnd, 0, nullptr, nullptr);
}

// Copies a plane to a host plane row by row; false when a row cannot be locked.
template <class T>
bool CopyToHost(const PixelRowBuffer<T>& plane,
                LockedRow<Sample> (*lock)(const HostServices&, ImageHandle, int), ImageHandle target) {
    if (plane.Width() == 0) return true;  // no pixels, no rows to lock
    for (std::uint32_t row = 0; row < plane.Height(); ++row) {
        LockedRow<Sample> locked = lock(Host(), target, static_cast<int>(row));
        if (!locked) return false;
        std::memcpy(locked.get(), plane.Row(row), std::size_t{plane.Width()} * sizeof(T));
    }
    return true;
}

template <class T>
bool CopyFromHost(PixelRowBuffer<T>& plane, LockedRow<Sample> (*lock)(const HostServices&, ImageHandle, int),
                  ImageHandle source) {
    if (plane.Width() == 0) return true;  // no pixels, no rows to lock
    for (std::uint32_t row = 0; row < plane.Height(); ++row) {
        LockedRow<Sample> locked = lock(Host(), source, static_cast<int>(row));
        if (!locked) return false;
        std::memcpy(plane.Row(row), locked.get(), std::size_t{plane.Width()} * sizeof(T));
    }
    return true;
}

}  // namespace

QrvImage* QrvDocument::Find(int index) {
    const auto position = static_cast<std::uint32_t>(index);
    return position < images_.size() ? &images_[position] : nullptr;
}

int QrvDocument::Reset() {
    version = 0;
    images_.clear();
    return 1;
}

int QrvDocument::SetImageCount(int count) {
    const auto wanted = static_cast<std::uint32_t>(count);
    if (const char* why = QrvCountRefusal(wanted)) return FailWith(why, 0);
    images_.resize(wanted);
    return 1;
}

int QrvDocument::CreateNew(HWND parent) {
    Reset();
    if (parent == nullptr) {
        QrvImage& image = images_.emplace_back();
        image.width = image.height = kNullParentSize;
        if (!image.SizePlanes()) throw std::bad_alloc();
        image.colour.Fill({0, 0, 0});
        return 1;
    }
    std::vector<QrvImageSpec> specs;
    if (!RunQrvNewFileDialog(parent, ReadQrvDefaults(), specs)) return 0;
    // The dialog refuses what a file could not hold; this holds whoever asks.
    if (const char* why = QrvCountRefusal(specs.size())) return FailWith(why, -1);
    if (std::string why; FirstUnfitQrvImage(specs, why) != kNoImage) return FailWith(why, -1);
    SetImageCount(static_cast<int>(specs.size()));
    for (std::size_t i = 0; i < specs.size(); ++i) {
        QrvImage* image = Find(static_cast<int>(i));
        if (image == nullptr) return -1;
        image->type = QrvTypeFor(specs[i].gray, specs[i].alpha);
        image->width = static_cast<std::uint32_t>(specs[i].width);
        image->height = static_cast<std::uint32_t>(specs[i].height);
        if (!image->SizePlanes()) throw std::bad_alloc();
        image->gray.Fill(0);
        image->colour.Fill({0, 0, 0});
        image->alpha.Fill(0);
    }
    return 1;
}

int QrvDocument::GetImageInfo(int index, int* width, int* height, int* isGray, int* hasAlpha) {
    const QrvImage* image = Find(index);
    if (image == nullptr || image->width == 0 || image->height == 0 || !image->HoldsPixels()) return 0;
    *width = static_cast<int>(image->width);
    *height = static_cast<int>(image->height);
    *isGray = IsGrayType(image->type) ? 1 : 0;
    *hasAlpha = HasAlphaType(image->type) ? 1 : 0;
    return 1;
}

int QrvDocument::GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) {
    int width = 0, height = 0, isGray = 0, hasAlpha = 0;
    if (GetImageInfo(index, &width, &height, &isGray, &hasAlpha) == 0) return 0;
    if (!AcceptImagePlanes({width, height, isGray != 0, hasAlpha != 0}, gray, colour, alpha)) return 0;
    const QrvImage& image = *Find(index);
    const bool copied = isGray != 0 ? CopyToHost(image.gray, LockMonoRow, gray)
                                    : CopyToHost(image.colour, LockColorRow, colour);
    if (!copied) return 0;
    return hasAlpha == 0 || CopyToHost(image.alpha, LockMonoRow, alpha) ? 1 : 0;
}

int QrvDocument::RelaxImageData(int index) {
    QrvImage* image = Find(index);
    if (image == nullptr) return 0;
    image->gray.Clear();
    image->colour.Clear();
    image->alpha.Clear();
    return 1;
}

int QrvDocument::EditImageProps(HWND parent, int index) {
    const QrvImage* image = Find(index);
    if (image == nullptr) return -1;
    QrvImageFacts facts;
    facts.formatVersion = version + 1;
    facts.imageNumber = index + 1;
    facts.imageCount = GetImageCount();
    facts.width = static_cast<int>(image->width);
    facts.height = static_cast<int>(image->height);
    facts.type = image->type;
    return RunQrvImagePropsDialog(parent, facts) ? 1 : 0;
}

int QrvDocument::PutImage(int index, int width, int height, int isGray, int hasAlpha, ImageHandle gray,
                          ImageHandle colour, ImageHandle alpha) {
    QrvImage* image = Find(index);
    if (image == nullptr) return 0;
    if (const char* why = QrvImageRefusal(width, height, QrvTypeFor(isGray != 0, hasAlpha != 0)))
        return FailWith(why, 0);
    if (!ImagesWithinPixelLimit(images_, static_cast<std::size_t>(index), width, height))
        return PixelLimitFailure(0);
    if (!AcceptImagePlanes({width, height, isGray != 0, hasAlpha != 0}, gray, colour, alpha)) return 0;
    image->width = static_cast<std::uint32_t>(width);
    image->height = static_cast<std::uint32_t>(height);
    image->type = QrvTypeFor(isGray != 0, hasAlpha != 0);
    if (!image->SizePlanes()) throw std::bad_alloc();
    const bool copied = isGray != 0 ? CopyFromHost(image->gray, LockMonoRow, gray)
                                    : CopyFromHost(image->colour, LockColorRow, colour);
    if (copied && (hasAlpha == 0 || CopyFromHost(image->alpha, LockMonoRow, alpha))) return 1;
    // What could not be read is not kept: the image counts as relaxed.
    RelaxImageData(index);
    return 0;
}

int QrvDocument::LoadFile(const char* path) {
    ReadFile file = OpenForReading(path);
    if (file == nullptr) return -1;
    const int result = ReadQrvFile(*this, file.get(), path);
    file.reset();
    EndProgress();
    return result;
}

int QrvDocument::SaveFile(const char* path) {
    if (path == nullptr) return -1;
    // What is saved must load again, and every field must hold its value.
    if (!ImagesWithinPixelLimit(images_)) return PixelLimitFailure(-1);
    if (const char* why = QrvCountRefusal(images_.size())) return FailWith(why, -1);
    for (const QrvImage& image : images_)
        if (const char* why = QrvImageRefusal(image.width, image.height, image.type))
            return FailWith(why, -1);
    SafeSave save(path);
    if (!save.ok()) return -1;
    int result = WriteQrvFile(*this, save.stream(), path);
    // The file counts as written only once it is closed and in place.
    if (result == 1 && !save.Commit()) result = -1;
    EndProgress();
    return result;
}

}  // namespace qorv
