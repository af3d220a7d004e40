// The popularity quantizer: the most frequent 8-bit colours of the image,
// shared out over four hue classes so that no class takes the whole palette,
// and every pixel mapped to the exactly matching or the nearest of them.
#pragma once

#include "colour/common/quantizer_plugin.h"

#include <array>
#include <vector>

namespace qorv {

class PopularityQuantizer {
  public:
    // Red, green and blue dominant colours, then near-grey or dark ones.
    enum HueClass : int { kRedClass, kGreenClass, kBlueClass, kGreyClass, kClassCount };

    // 1 for success, 0 when a row cannot be locked, memory cannot be had or
    // anything else goes wrong.
    static int Run(int width, int height, ImageHandle colour, PaletteEntry* palette, ImageHandle index,
                   unsigned colourCount);

    static HueClass ClassifyLeaf(ColourKey key);

  private:
    // A colour with its pixel count, as a class's ranking holds it.
    struct RankedColour {
        ColourKey key;
        std::uint32_t count;
    };
    // One class's most frequent colours, highest count first, at most
    // capacity of them.  The colour table tells which colours are listed.
    struct TopList {
        std::vector<RankedColour> entries;
        std::size_t capacity = 0;
    };

    PopularityQuantizer(int width, int height, ImageHandle colour, ImageHandle index, unsigned colourCount);
    int Quantize(PaletteEntry* palette);
    bool CountColours();
    // Ranks a colour whose count has just grown; listed tells whether it is
    // in the list already.  Returns the colour that the list dropped for it,
    // if any, or kNoColour.
    static ColourKey UpdateTopList(TopList& list, ColourKey key, std::uint32_t count, bool listed);
    void AssemblePalette(PaletteEntry* palette);
    void CopyEntries(const TopList& list, std::size_t count, std::size_t& position);
    // Replaces every counted colour's table entry by its palette index.
    void MapDistinctColours();
    std::uint8_t NearestEntry(ColourKey key);
    // The entries that can be nearest to some colour of a block of the
    // colour cube, in index order.
    const std::vector<std::uint8_t>& BlockCandidates(ColourKey key);

    static constexpr ColourKey kNoColour = 0xFFFFFFFFu;

    struct TableEntry {
        std::uint32_t count = 0;
        std::uint8_t red = 0;
        std::uint8_t green = 0;
        std::uint8_t blue = 0;
    };

    int width_;
    int height_;
    ImageHandle colour_;
    ImageHandle index_;
    unsigned colourCount_;
    // Per 8-bit colour: while counting its pixel count, class and listed
    // flag; after the palette is made its palette index.
    ZeroedArray<std::uint32_t> colours_;
    // The colours that occur, in the order first seen.
    std::vector<ColourKey> distinct_;
    std::array<TopList, kClassCount> lists_;
    std::array<TableEntry, kMaxPaletteSize> table_{};
    // Candidates of each block of the cube, found when first needed.
    std::vector<std::vector<std::uint8_t>> blockCandidates_;
    std::vector<bool> blockKnown_;
};

}  // namespace qorv
