// The variance quantizer: boxes in the cube of 8-bit colours, split again and
// again where a cut lowers the weighted variance most, each box's mean colour
// a palette entry and each colour mapped to the nearest mean.
#pragma once

#include "colour/common/quantizer_plugin.h"

#include <array>
#include <span>
#include <vector>

namespace qorv {

class VarianceQuantizer {
  public:
    // 1 for success, 0 when a row cannot be locked or memory cannot be had.
    static int Run(int width, int height, ImageHandle colour, PaletteEntry* palette, ImageHandle index,
                   unsigned colourCount);

    static constexpr int kLevels = 256;

    // An 8-bit colour that occurs, with its pixel count.
    struct CountedColour {
        ColourKey key;
        std::uint32_t count;
    };

    struct VarianceBox {
        double sse = 0;  // weighted variance over the image's pixel count
        std::array<float, kChannels> mean{};
        int weight = 0;  // pixels in the box
        std::array<std::array<int, kLevels>, kChannels> hist{};
        std::array<int, kChannels> min{};
        std::array<int, kChannels> max{};  // one past the highest value
        // The box's colours: a range of the quantizer's colour list.
        std::size_t first = 0;
        std::size_t last = 0;
    };

  private:
    VarianceQuantizer(int width, int height, ImageHandle colour, unsigned colourCount);
    // Makes the palette and gives every colour that occurs its entry; the
    // number of entries made, or -1 on failure.
    int Quantize(PaletteEntry* palette);
    bool Accumulate();
    int SplitBoxes();
    int PickLargestSse(int count) const;
    bool SplitBox(VarianceBox& box, VarianceBox& high);
    // The score of the best cut along one primary; false when the box has a
    // single value there.
    bool SplitAlongAxis(const VarianceBox& box, int channel, VarianceBox& low, VarianceBox& high) const;
    void RecomputeMarginals(VarianceBox& low, VarianceBox& high, int channel) const;
    void ComputeStats(VarianceBox& box) const;
    void BuildInverseMap(int count);
    std::vector<int> FindCandidates(const VarianceBox& box, int count) const;
    void FillBoxCells(int boxIndex, const std::vector<int>& candidates);
    // The box's candidates that can be nearest to a colour of one cell of
    // the cube within the box, in index order.
    std::span<const int> CellCandidates(int boxIndex, const std::vector<int>& candidates, ColourKey key);

    int width_;
    int height_;
    ImageHandle colour_;
    unsigned colourCount_;
    double total_;
    // Per 8-bit colour: its pixel count while counting, then its palette index.
    ZeroedArray<std::uint32_t> cells_;
    // The colours that occur, each box's colours kept together.
    std::vector<CountedColour> colours_;
    std::vector<VarianceBox> boxes_;
    // Per cell of the cube: the box whose candidates were last narrowed for
    // it, and where they are kept.
    struct CellList {
        int box = -1;
        std::size_t first = 0;
        std::size_t count = 0;
    };
    std::vector<CellList> cellLists_;
    std::vector<int> cellCandidates_;
};

}  // namespace qorv
