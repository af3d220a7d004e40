#include "gif_save_fit.h"

#include "formats/common/image_document.h"
#include "formats/common/quantizer_list.h"
#include "formats/common/sample_rows.h"
#include "framework/core/export_frame.h"
#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <algorithm>
#include <array>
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
    bool Failed(std::string_view message) {
        PluginLastMessage().SetFailure(message);
        return false;
    }

    // The quantizer the answers name, looked up once per save.
    bool Quantizer(int& id) {
        if (quantizerId_ == 0)
            quantizerId_ =
                FindQuantizerOrFirst(cookie_, data_.settings.quantizerName.c_str(), host_.enumQuantizers);
        id = quantizerId_;
        return id != 0 || Failed("No color quantizer specified");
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
        if (kept) return true;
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
        return true;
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
    // entries.  Their rows are stacked into one plane as wide as the widest;
    // a narrower row is padded with its last pixel.
    bool Reduce(std::span<GifImage* const> images, int count, Palette& palette) {
        int id = 0;
        if (!Quantizer(id)) return false;
        std::uint32_t width = 0;
        std::uint64_t height = 0;
        for (const GifImage* image : images) {
            width = std::max(width, image->indices.Width());
            height += image->indices.Height();
        }
        if (!WithinPixelLimit(width, static_cast<long long>(height)))
            return Failed("Image too large to reduce");
        WrappedBuffer<RgbSample> colours(host_);
        WrappedBuffer<std::uint8_t> indices(host_);
        if (!colours.ok() || !indices.ok()) return Failed("Unable to register image");
        // The quantizer writes into an index plane as large as the colours.
        if (!colours.buffer().Resize(width, static_cast<std::uint32_t>(height)) ||
            !indices.buffer().Resize(width, static_cast<std::uint32_t>(height)))
            throw std::bad_alloc();
        std::uint32_t stacked = 0;
        for (const GifImage* image : images) {
            const std::uint32_t imageWidth = image->indices.Width();
            for (std::uint32_t row = 0; row < image->indices.Height(); ++row, ++stacked) {
                RgbSample* out = colours.buffer().Row(stacked);
                ColourRow(*image, row, out);
                if (imageWidth != 0) std::fill(out + imageWidth, out + width, out[imageWidth - 1]);
            }
        }
        Palette reduced;
        if (!QuantizeThroughHost(host_, id, colours.handle(), count, reduced, indices.handle()) ||
            indices.buffer().Width() != width || indices.buffer().Height() != stacked)
            return Failed("Unable to reduce the image colors");
        stacked = 0;
        for (GifImage* image : images) {
            const std::uint32_t imageWidth = image->indices.Width();
            for (std::uint32_t row = 0; row < image->indices.Height(); ++row, ++stacked)
                std::copy_n(indices.buffer().Row(stacked), imageWidth, image->indices.Row(row));
            image->reducedWith = id;
            image->reducedTo = count;
            // The file's indices are gone: the transparent colour is all
            // that is left of its transparency.
            image->transparentIndex = -1;
        }
        // A quantizer that answers with an index past its palette must not
        // reach the file: such pixels take the entry nearest black.
        EntryMap map{};
        const auto nearBlack = static_cast<std::uint8_t>(NearestEntry(reduced, kBlack));
        for (int entry = 0; entry < kMaxPaletteSize; ++entry)
            map[entry] = entry < count ? static_cast<std::uint8_t>(entry) : nearBlack;
        for (GifImage* image : images)
            if (!AllBelow(UsedEntries(*image), reduced.size())) RemapIndices(*image, map);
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
