#include "colour/popularity/popularity_quantizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qorv {
namespace {

// A colour's word in the colour table while counting: the pixel count below
// bit 29 (an image has at most 2^28 pixels), the class above it, and on top
// whether the colour is in its class's list.
constexpr std::uint32_t kCountMask = (1u << 29) - 1;
constexpr int kClassShift = 29;
constexpr std::uint32_t kClassMask = 3u << kClassShift;
constexpr std::uint32_t kListedBit = 1u << 31;

// The nearest-entry search looks at the entries that can win within a block
// of 8 x 8 x 8 colours.
constexpr int kBlockBits = 3;
constexpr int kBlockIndexBits = 8 - kBlockBits;
constexpr ColourKey kBlockMask = (1u << kBlockIndexBits) - 1;
constexpr std::size_t kBlockCount = std::size_t{1} << (3 * kBlockIndexBits);

constexpr double kThird = 0.3333333333333333;
// A primary further than this share of the mean from it makes the colour
// one of that primary's class.
constexpr double kDominance = 0.2;

int SquaredDistance(ColourKey a, ColourKey b) {
    int sum = 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        const int difference = KeyChannel(a, channel) - KeyChannel(b, channel);
        sum += difference * difference;
    }
    return sum;
}

}  // namespace

PopularityQuantizer::HueClass PopularityQuantizer::ClassifyLeaf(ColourKey key) {
    const int red = KeyChannel(key, 0);
    const int green = KeyChannel(key, 1);
    const int blue = KeyChannel(key, 2);
    const double mean = (red + green + blue) * kThird;
    if (mean < 1) return kGreyClass;
    const bool dominated = std::abs(mean - red) / mean >= kDominance ||
                           std::abs(mean - green) / mean >= kDominance ||
                           std::abs(mean - blue) / mean >= kDominance;
    if (!dominated) return kGreyClass;
    if (red > green) return blue < red ? kRedClass : kBlueClass;
    return blue < green ? kGreenClass : kBlueClass;
}

PopularityQuantizer::PopularityQuantizer(int width, int height, ImageHandle colour, ImageHandle index,
                                         unsigned colourCount)
    : width_(width), height_(height), colour_(colour), index_(index), colourCount_(colourCount) {
    for (TopList& list : lists_) {
        list.capacity = colourCount;
        list.entries.reserve(colourCount);
    }
}

int PopularityQuantizer::Run(int width, int height, ImageHandle colour, PaletteEntry* palette,
                             ImageHandle index, unsigned colourCount) {
    try {
        PopularityQuantizer quantizer(width, height, colour, index, colourCount);
        return quantizer.Quantize(palette);
    } catch (...) {
        return 0;
    }
}

int PopularityQuantizer::Quantize(PaletteEntry* palette) {
    if (width_ == 0 || height_ == 0) return 1;
    colours_ = AllocateZeroed<std::uint32_t>(kColourKeyCount);
    if (colours_ == nullptr || !CountColours()) return 0;
    AssemblePalette(palette);
    MapDistinctColours();
    return WriteIndexRowsFromTable(colour_, index_, width_, height_, colours_.get()) ? 1 : 0;
}

bool PopularityQuantizer::CountColours() {
    std::uint32_t* colours = colours_.get();
    std::vector<ColourKey> keys(static_cast<std::size_t>(width_));
    return ForEachColourRow(colour_, height_, [&](const Sample* row) {
        RowKeys(row, width_, colours, keys.data());
        for (const ColourKey key : keys) {
            std::uint32_t word = colours[key];
            if (word == 0) {
                distinct_.push_back(key);
                word = (static_cast<std::uint32_t>(ClassifyLeaf(key)) << kClassShift) | 1;
            } else {
                ++word;
            }
            TopList& list = lists_[(word & kClassMask) >> kClassShift];
            const ColourKey dropped = UpdateTopList(list, key, word & kCountMask, (word & kListedBit) != 0);
            if (dropped != key) word |= kListedBit;  // listed now, unless it was the colour refused
            if (dropped != kNoColour && dropped != key) colours[dropped] &= ~kListedBit;
            colours[key] = word;
        }
    });
}

ColourKey PopularityQuantizer::UpdateTopList(TopList& list, ColourKey key, std::uint32_t count, bool listed) {
    std::vector<RankedColour>& entries = list.entries;
    // The list is sorted by count, highest first; a colour moves up past
    // every entry with a smaller count, and equal counts keep their order.
    const auto firstSmaller = [&](std::size_t end) {
        return static_cast<std::size_t>(
            std::upper_bound(
                entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(end), count,
                [](std::uint32_t value, const RankedColour& entry) { return value > entry.count; }) -
            entries.begin());
    };
    std::size_t position;
    ColourKey dropped = kNoColour;
    if (listed) {
        // Its old count is one less: it lies among the entries of that count.
        const std::uint32_t before = count - 1;
        std::size_t start =
            static_cast<std::size_t>(std::lower_bound(entries.begin(), entries.end(), before,
                                                      [](const RankedColour& entry, std::uint32_t value) {
                                                          return entry.count > value;
                                                      }) -
                                     entries.begin());
        position = start;
        while (entries[position].key != key)
            ++position;
    } else if (entries.size() < list.capacity) {
        entries.push_back({key, count});
        return kNoColour;
    } else if (count > entries.back().count) {
        dropped = entries.back().key;
        position = entries.size() - 1;
    } else {
        return key;
    }
    const std::size_t target = firstSmaller(position);
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(target);
    const auto at = entries.begin() + static_cast<std::ptrdiff_t>(position);
    std::rotate(first, at, at + 1);
    *first = {key, count};
    return dropped;
}

void PopularityQuantizer::CopyEntries(const TopList& list, std::size_t count, std::size_t& position) {
    for (std::size_t i = 0; i < count; ++i, ++position) {
        const RankedColour& ranked = list.entries[i];
        table_[position] = {ranked.count, static_cast<std::uint8_t>(KeyChannel(ranked.key, 0)),
                            static_cast<std::uint8_t>(KeyChannel(ranked.key, 1)),
                            static_cast<std::uint8_t>(KeyChannel(ranked.key, 2))};
    }
}

void PopularityQuantizer::AssemblePalette(PaletteEntry* palette) {
    const std::size_t share = colourCount_ / kClassCount;
    std::array<std::size_t, kClassCount> take{};
    if (share == 0) {
        // Too few colours to share out: every ranked colour competes, and the
        // most frequent of all make the palette.
        for (int k = 0; k < kClassCount; ++k)
            take[k] = lists_[k].entries.size();
    } else {
        std::size_t spare = 0;
        for (int k = 0; k < kClassCount; ++k) {
            take[k] = std::min(lists_[k].entries.size(), share);
            spare += share - take[k];
        }
        // Hand the slots that classes left unused to those with more colours,
        // one at a time, class by class, until none is left or none wants one.
        bool handedOut = true;
        while (spare > 0 && handedOut) {
            handedOut = false;
            for (int k = 0; k < kClassCount && spare > 0; ++k) {
                if (take[k] < lists_[k].entries.size()) {
                    ++take[k];
                    --spare;
                    handedOut = true;
                }
            }
        }
    }
    std::size_t filled = 0;
    for (int k = 0; k < kClassCount; ++k)
        CopyEntries(lists_[k], take[k], filled);
    const std::size_t ranked = std::max<std::size_t>(filled, colourCount_);
    std::stable_sort(
        table_.begin(), table_.begin() + static_cast<std::ptrdiff_t>(ranked),
        [](const TableEntry& first, const TableEntry& second) { return first.count > second.count; });
    for (unsigned i = 0; i < colourCount_; ++i) {
        palette[i][0] = table_[i].red;
        palette[i][1] = table_[i].green;
        palette[i][2] = table_[i].blue;
    }
}

const std::vector<std::uint8_t>& PopularityQuantizer::BlockCandidates(ColourKey key) {
    const std::size_t block = (key >> (16 + kBlockBits) & kBlockMask) << (2 * kBlockIndexBits) |
                              (key >> (8 + kBlockBits) & kBlockMask) << kBlockIndexBits |
                              (key >> kBlockBits & kBlockMask);
    std::vector<std::uint8_t>& candidates = blockCandidates_[block];
    if (blockKnown_[block]) return candidates;
    blockKnown_[block] = true;
    // An entry can be nearest to a colour of the block only when its nearest
    // point of the block is no farther than some entry's farthest point; one
    // exactly that far may still tie with a lower index, so it stays.
    std::array<int, kChannels> low{};
    for (int channel = 0; channel < kChannels; ++channel)
        low[channel] = KeyChannel(key, channel) & ~((1 << kBlockBits) - 1);
    const int span = (1 << kBlockBits) - 1;
    std::array<int, kMaxPaletteSize> nearest{};
    int bound = std::numeric_limits<int>::max();
    for (unsigned entry = 0; entry < colourCount_; ++entry) {
        const std::uint8_t value[kChannels] = {table_[entry].red, table_[entry].green, table_[entry].blue};
        int near = 0;
        int far = 0;
        for (int channel = 0; channel < kChannels; ++channel) {
            const int below = low[channel] - value[channel];
            const int above = value[channel] - (low[channel] + span);
            const int gap = std::max({below, above, 0});
            const int reach = std::max(std::abs(below), std::abs(above));
            near += gap * gap;
            far += reach * reach;
        }
        nearest[entry] = near;
        bound = std::min(bound, far);
    }
    for (unsigned entry = 0; entry < colourCount_; ++entry)
        if (nearest[entry] <= bound) candidates.push_back(static_cast<std::uint8_t>(entry));
    return candidates;
}

std::uint8_t PopularityQuantizer::NearestEntry(ColourKey key) {
    // The first entry of the smallest squared distance; an exact match has
    // distance 0.
    int best = std::numeric_limits<int>::max();
    std::uint8_t bestEntry = 0;
    for (std::uint8_t entry : BlockCandidates(key)) {
        const ColourKey entryKey = static_cast<ColourKey>(table_[entry].red) << 16 |
                                   static_cast<ColourKey>(table_[entry].green) << 8 | table_[entry].blue;
        const int distance = SquaredDistance(key, entryKey);
        if (distance < best) {
            best = distance;
            bestEntry = entry;
        }
    }
    return bestEntry;
}

void PopularityQuantizer::MapDistinctColours() {
    blockCandidates_.resize(kBlockCount);
    blockKnown_.assign(kBlockCount, false);
    std::uint32_t* colours = colours_.get();
    for (const ColourKey key : distinct_)
        colours[key] = NearestEntry(key);
}

}  // namespace qorv
