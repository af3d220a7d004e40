#include "gif_save_fit.h"

#include "formats/common/image_document.h"
#include "formats/common/quantizer_list.h"
#include "formats/common/sample_rows.h"
#include "framework/core/export_frame.h"
#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <span>

namespace qorv::gif {

namespace {

constexpr RgbByte kBlack{0, 0, 0};

using EntryMap = std::array<std::uint8_t, kMaxPaletteSize>;
using EntrySet = std::array<bool, kMaxPaletteSize>;

// Above the 24 bits of a packed colour: marks a transparent entry's key.
constexpr std::uint32_t kTransparentKey = std::uint32_t{1} << 24;

std::uint32_t Packed(const RgbByte& colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

// An entry's colour; an index past the palette shows black, as the host's
// palette expansion shows it.
RgbByte EntryColour(const Palette& palette, int entry) {
    return entry < static_cast<int>(palette.size()) ? palette[entry] : kBlack;
}

// The entries that the pixels use, and the file's transparent entry, which
// keeps a place of its own even where no pixel shows it: were it left out,
// the transparent colour would be looked up again and might name an entry
// of opaque pixels.
EntrySet UsedEntries(const GifImage& image) {
    EntrySet used{};
    const std::uint32_t width = image.indices.Width();
    for (std::uint32_t row = 0; row < image.indices.Height(); ++row) {
        const std::uint8_t* indices = image.indices.Row(row);
        for (std::uint32_t x = 0; x < width; ++x)
            used[indices[x]] = true;
    }
    if (image.transparentIndex >= 0) used[static_cast<std::size_t>(image.transparentIndex)] = true;
    return used;
}

bool AllBelow(const EntrySet& used, std::size_t size) {
    return std::none_of(used.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, used.size())),
                        used.end(), [](bool entry) { return entry; });
}

void RemapIndices(GifImage& image, const EntryMap& map) {
    const std::uint32_t width = image.indices.Width();
    for (std::uint32_t row = 0; row < image.indices.Height(); ++row) {
        std::uint8_t* indices = image.indices.Row(row);
        for (std::uint32_t x = 0; x < width; ++x)
            indices[x] = map[indices[x]];
    }
    if (image.transparentIndex >= 0)
        image.transparentIndex = map[static_cast<std::size_t>(image.transparentIndex)];
}

// Reduces colours (held as samples in a host-visible buffer) to a palette of
// count entries and an index plane through the host's quantizer.
bool QuantizeThroughHost(const HostServices& host, int quantizerId, ImageHandle colours, int count,
                         Palette& palette, ImageHandle indices) {
    palette.assign(static_cast<std::size_t>(count), kBlack);
    return host.quantize != nullptr &&
           host.quantize(quantizerId, colours, count, reinterpret_cast<PaletteEntry*>(palette.data()),
                         indices) != 0;
}

// The pixels of a plane one after another, row by row, for packing pixels
// into it and reading them back in the same order.
template <class T>
class PackedPixels {
  public:
    explicit PackedPixels(PixelRowBuffer<T>& plane) : plane_(plane) {}

    T& Next() {
        if (row_ == nullptr || column_ == plane_.Width()) {
            row_ = plane_.Row(rowIndex_++);
            column_ = 0;
        }
        return row_[column_++];
    }
    // The next count pixels, from pixels or into them.
    void Append(const T* pixels, std::uint32_t count) {
        Walk(count, [&](T* at, std::uint32_t taken) {
            std::copy_n(pixels, taken, at);
            pixels += taken;
        });
    }
    void Take(T* pixels, std::uint32_t count) {
        Walk(count, [&](const T* at, std::uint32_t taken) {
            std::copy_n(at, taken, pixels);
            pixels += taken;
        });
    }
    // Fills the rest of the last row with its last pixel.
    void PadLastRow() {
        if (row_ != nullptr) std::fill(row_ + column_, row_ + plane_.Width(), row_[column_ - 1]);
    }

  private:
    template <class Step>
    void Walk(std::uint32_t count, Step step) {
        while (count > 0) {
            if (row_ == nullptr || column_ == plane_.Width()) {
                row_ = plane_.Row(rowIndex_++);
                column_ = 0;
            }
            const std::uint32_t taken = std::min(count, plane_.Width() - column_);
            step(row_ + column_, taken);
            column_ += taken;
            count -= taken;
        }
    }

    PixelRowBuffer<T>& plane_;
    T* row_ = nullptr;
    std::uint32_t rowIndex_ = 0;
    std::uint32_t column_ = 0;
};

// Collects distinct colours into a table of at most capacity entries and
// gives each image's entries their place in it.
class ColourTable {
  public:
    explicit ColourTable(std::size_t capacity) : capacity_(capacity) {}

    // False when the table would grow past its capacity.  The transparent
    // entry shares its place only with transparent entries of its colour.
    bool Add(const Palette& palette, const EntrySet& used, int transparent, EntryMap& map) {
        map.fill(0);
        for (int entry = 0; entry < kMaxPaletteSize; ++entry) {
            if (!used[entry]) continue;
            const RgbByte colour = EntryColour(palette, entry);
            const std::uint32_t key = Packed(colour) | (entry == transparent ? kTransparentKey : 0);
            auto [place, added] = slots_.try_emplace(key, colours_.size());
            if (added) {
                if (colours_.size() == capacity_) return false;
                colours_.push_back(colour);
            }
            map[entry] = static_cast<std::uint8_t>(place->second);
        }
        return true;
    }
    // The table padded with black to its capacity; colour takes the first
    // padded entry when it is not in the table yet.
    Palette Finish(const RgbByte* colour) {
        if (colour != nullptr && colours_.size() < capacity_ && !slots_.contains(Packed(*colour)))
            colours_.push_back(*colour);
        Palette table = colours_;
        table.resize(capacity_, kBlack);
        return table;
    }

  private:
    std::size_t capacity_;
    Palette colours_;
    std::map<std::uint32_t, std::size_t> slots_;
};

class SaveFitter {
  public:
    SaveFitter(GifData& data, const HostServices& host, HostCookie cookie)
        : data_(data), host_(host), cookie_(cookie) {}

    int Run() {
        GifSettings& settings = data_.settings;
        std::vector<GifImage*> global;
        for (std::size_t i = 0; i < data_.images.size(); ++i) {
            GifImage& image = data_.images[i];
            GifImageSettings& record = settings.images[i];
            if (record.hasLocalPalette != 0) {
                record.localPaletteBits = EffectiveBits(record.localPaletteBits);
                if (!FitLocal(image, 1 << record.localPaletteBits)) return -1;
            } else if (!image.blank) {
                global.push_back(&image);
            }
        }
        const bool anyGlobal =
            std::any_of(settings.images.begin(), settings.images.end(),
                        [](const GifImageSettings& record) { return record.hasLocalPalette == 0; });
        if (settings.hasGlobalPalette != 0 || anyGlobal) {
            settings.globalPaletteBits = EffectiveBits(settings.globalPaletteBits);
            if (!FitGlobal(global, 1 << settings.globalPaletteBits)) return -1;
        }
        return 1;
    }

    bool ReduceOne(GifImage& image, int count) {
        GifImage* const images[] = {&image};
        return Reduce(images, count, image.palette);
    }

  private:
    // The quantizer the answers name, looked up once per save.
    bool Quantizer(int& id) {
        if (quantizerId_ == 0)
            quantizerId_ =
                FindQuantizerOrFirst(cookie_, data_.settings.quantizerName.c_str(), host_.enumQuantizers);
        id = quantizerId_;
        return id != 0 || FailWith("No color quantizer specified", false);
    }

    bool Mismatched(const GifImage& image, int count) {
        if (image.putColours.Height() == 0) return false;
        int id = 0;
        return !Quantizer(id) || image.reducedWith != id || image.reducedTo != count;
    }

    bool FitLocal(GifImage& image, int count) {
        if (image.blank) {
            image.palette.resize(static_cast<std::size_t>(count), kBlack);
            return true;
        }
        if (Mismatched(image, count)) return ReduceOne(image, count);
        if (image.palette.empty()) image.palette = data_.globalPalette;
        const EntrySet used = UsedEntries(image);
        if (image.palette.size() == static_cast<std::size_t>(count) && AllBelow(used, image.palette.size()))
            return true;
        ColourTable table(static_cast<std::size_t>(count));
        EntryMap map{};
        if (!table.Add(image.palette, used, image.transparentIndex, map)) return ReduceOne(image, count);
        RemapIndices(image, map);
        image.palette = table.Finish(nullptr);
        return true;
    }

    bool FitGlobal(std::span<GifImage* const> images, int count) {
        const RgbByte background = ToBytes(data_.settings.background);
        const bool reduce = std::any_of(images.begin(), images.end(),
                                        [&](const GifImage* image) { return Mismatched(*image, count); });
        if (reduce) return ReduceGlobal(images, count);
        // A table that already serves every image as it is stays as it is.
        const bool kept = data_.globalPalette.size() == static_cast<std::size_t>(count) &&
                          std::all_of(images.begin(), images.end(), [&](const GifImage* image) {
                              return image->palette.empty() && AllBelow(UsedEntries(*image), count);
                          });
        if (kept) {
            KeepBackground(images);
            return true;
        }
        ColourTable table(static_cast<std::size_t>(count));
        std::vector<EntryMap> maps(images.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            const Palette& palette = images[i]->palette.empty() ? data_.globalPalette : images[i]->palette;
            if (!table.Add(palette, UsedEntries(*images[i]), images[i]->transparentIndex, maps[i]))
                return ReduceGlobal(images, count);
        }
        for (std::size_t i = 0; i < images.size(); ++i) {
            RemapIndices(*images[i], maps[i]);
            images[i]->palette.clear();
        }
        data_.globalPalette = table.Finish(&background);
        return true;
    }

    bool ReduceGlobal(std::span<GifImage* const> images, int count) {
        Palette table;
        if (!Reduce(images, count, table)) return false;
        for (GifImage* image : images)
            image->palette.clear();
        data_.globalPalette = std::move(table);
        KeepBackground(images);
        return true;
    }

    // The background colour takes an entry of the global table that no pixel
    // uses when the table lacks it; the screen's background index, the entry
    // nearest that colour, would otherwise name another colour, black as
    // often as not.  Entry 0 stays: images without pixels show it.
    void KeepBackground(std::span<GifImage* const> images) {
        Palette& table = data_.globalPalette;
        const RgbByte background = ToBytes(data_.settings.background);
        if (std::any_of(table.begin(), table.end(),
                        [&](const RgbByte& entry) { return SameColour(entry, background); }))
            return;
        EntrySet used{};
        used[0] = true;
        for (const GifImage* image : images) {
            const EntrySet entries = UsedEntries(*image);
            std::transform(used.begin(), used.end(), entries.begin(), used.begin(), std::logical_or<>());
        }
        for (std::size_t entry = 0; entry < table.size(); ++entry) {
            if (used[entry]) continue;
            table[entry] = background;
            return;
        }
    }

    // The colours of row y of an image, as samples.
    void ColourRow(const GifImage& image, std::uint32_t row, RgbSample* out) const {
        const std::uint32_t width = image.indices.Width();
        if (image.putColours.Height() != 0) {
            WidenRow(reinterpret_cast<const std::uint8_t*>(image.putColours.Row(row)),
                     reinterpret_cast<Sample*>(out), std::size_t{3} * width);
            return;
        }
        const Palette& palette = image.palette.empty() ? data_.globalPalette : image.palette;
        const std::uint8_t* indices = image.indices.Row(row);
        for (std::uint32_t x = 0; x < width; ++x) {
            const RgbByte colour = EntryColour(palette, indices[x]);
            out[x] = {ByteToSample(colour.red), ByteToSample(colour.green), ByteToSample(colour.blue)};
        }
    }

    // Reduces the colours of the images together to one palette of count
    // entries.  The transparent pixels of an image keep an entry of their
    // own at the end of the palette, one for each transparent colour, so
    // that no opaque pixel shares it; the quantizer sees the opaque pixels
    // alone, packed into rows as wide as the widest image (the last row
    // padded with its last pixel).
    bool Reduce(std::span<GifImage* const> images, int count, Palette& palette) {
        int id = 0;
        if (!Quantizer(id)) return false;
        Palette transparentColours;
        std::vector<int> transparentOf(images.size(), -1);  // into transparentColours
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (images[i]->transparentIndex < 0) continue;
            const RgbByte colour = images[i]->transparentColour;
            const auto found = std::find_if(transparentColours.begin(), transparentColours.end(),
                                            [&](const RgbByte& other) { return SameColour(other, colour); });
            if (found != transparentColours.end()) {
                transparentOf[i] = static_cast<int>(found - transparentColours.begin());
            } else if (static_cast<int>(transparentColours.size()) + 1 < count) {
                // At least one entry stays for the opaque pixels.
                transparentOf[i] = static_cast<int>(transparentColours.size());
                transparentColours.push_back(colour);
            }
        }
        const int opaqueCount = count - static_cast<int>(transparentColours.size());
        auto transparentAt = [&](std::size_t image, std::uint8_t index) {
            return transparentOf[image] >= 0 && index == images[image]->transparentIndex;
        };

        std::uint32_t width = 1;
        std::uint64_t opaque = 0;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const PixelRowBuffer<std::uint8_t>& indices = images[i]->indices;
            width = std::max(width, indices.Width());
            opaque += std::uint64_t{indices.Width()} * indices.Height();
            if (transparentOf[i] < 0) continue;
            const auto clear = static_cast<std::uint8_t>(images[i]->transparentIndex);
            for (std::uint32_t row = 0; row < indices.Height(); ++row)
                opaque -= static_cast<std::uint64_t>(
                    std::count(indices.Row(row), indices.Row(row) + indices.Width(), clear));
        }
        const std::uint64_t rows = (opaque + width - 1) / width;
        if (!WithinPixelLimit(width, static_cast<long long>(rows)))
            return FailWith("Image too large to reduce", false);

        WrappedBuffer<RgbSample> colours(host_);
        WrappedBuffer<std::uint8_t> quantized(host_);
        if (!colours.ok() || !quantized.ok()) return FailWith("Unable to register image", false);
        // The quantizer writes into an index plane as large as the colours.
        if (!colours.buffer().Resize(width, static_cast<std::uint32_t>(rows)) ||
            !quantized.buffer().Resize(width, static_cast<std::uint32_t>(rows)))
            throw std::bad_alloc();
        std::vector<RgbSample> row(width);
        PackedPixels<RgbSample> packedColours(colours.buffer());
        for (std::size_t i = 0; i < images.size(); ++i) {
            const PixelRowBuffer<std::uint8_t>& indices = images[i]->indices;
            for (std::uint32_t y = 0; y < indices.Height(); ++y) {
                ColourRow(*images[i], y, row.data());
                const std::uint8_t* entries = indices.Row(y);
                if (transparentOf[i] < 0) {
                    packedColours.Append(row.data(), indices.Width());
                    continue;
                }
                for (std::uint32_t x = 0; x < indices.Width(); ++x)
                    if (!transparentAt(i, entries[x])) packedColours.Next() = row[x];
            }
        }
        packedColours.PadLastRow();

        Palette reduced;
        if (opaque == 0) {
            reduced.assign(static_cast<std::size_t>(opaqueCount), kBlack);
        } else if (!QuantizeThroughHost(host_, id, colours.handle(), opaqueCount, reduced,
                                        quantized.handle()) ||
                   quantized.buffer().Width() != width || quantized.buffer().Height() != rows) {
            return FailWith("Unable to reduce the image colors", false);
        }
        // A quantizer that answers with an index past its palette must not
        // reach the file: such pixels take the entry nearest black.
        const auto nearBlack = static_cast<std::uint8_t>(NearestEntry(reduced, kBlack));
        PackedPixels<std::uint8_t> packedEntries(quantized.buffer());
        for (std::size_t i = 0; i < images.size(); ++i) {
            GifImage& image = *images[i];
            const auto transparentEntry =
                static_cast<std::uint8_t>(opaqueCount + std::max(transparentOf[i], 0));
            for (std::uint32_t y = 0; y < image.indices.Height(); ++y) {
                std::uint8_t* out = image.indices.Row(y);
                if (transparentOf[i] < 0) {
                    packedEntries.Take(out, image.indices.Width());
                    for (std::uint32_t x = 0; x < image.indices.Width(); ++x)
                        if (out[x] >= opaqueCount) out[x] = nearBlack;
                    continue;
                }
                for (std::uint32_t x = 0; x < image.indices.Width(); ++x) {
                    if (transparentAt(i, out[x])) {
                        out[x] = transparentEntry;
                        continue;
                    }
                    const std::uint8_t entry = packedEntries.Next();
                    out[x] = entry < opaqueCount ? entry : nearBlack;
                }
            }
            image.reducedWith = id;
            image.reducedTo = count;
            image.transparentIndex = transparentOf[i] >= 0 ? transparentEntry : -1;
        }
        reduced.insert(reduced.end(), transparentColours.begin(), transparentColours.end());
        palette = std::move(reduced);
        return true;
    }

    GifData& data_;
    const HostServices& host_;
    HostCookie cookie_;
    int quantizerId_ = 0;
};

}  // namespace

int FitForSave(GifData& data, const HostServices& host, HostCookie cookie) {
    return SaveFitter(data, host, cookie).Run();
}

bool ReducePutColours(GifData& data, GifImage& image, int count, const HostServices& host,
                      HostCookie cookie) {
    return SaveFitter(data, host, cookie).ReduceOne(image, count);
}

}  // namespace qorv::gif
