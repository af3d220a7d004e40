#include "colour/variance/variance_quantizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qorv {
namespace {

// A box's mean goes into the palette scaled from the 8-bit cube to bytes.
constexpr float kPaletteScale = 255.0f / (VarianceQuantizer::kLevels - 1);

// The inverse map narrows each box's candidates per cell of 8 x 8 x 8
// colours.
constexpr int kCellBits = 3;
constexpr int kCellIndexBits = 8 - kCellBits;
constexpr ColourKey kCellMask = (1u << kCellIndexBits) - 1;
constexpr std::size_t kCellCount = std::size_t{1} << (3 * kCellIndexBits);
// Far above the rounding of a squared distance of 8-bit colours.
constexpr double kBoundMargin = 1e-9;

}  // namespace

VarianceQuantizer::VarianceQuantizer(int width, int height, ImageHandle colour, unsigned colourCount)
    : width_(width),
      height_(height),
      colour_(colour),
      colourCount_(colourCount),
      total_(static_cast<double>(width) * height) {}

int VarianceQuantizer::Run(int width, int height, ImageHandle colour, PaletteEntry* palette,
                           ImageHandle index, unsigned colourCount) {
    if (static_cast<long long>(width) * height == 0) return 1;
    VarianceQuantizer quantizer(width, height, colour, colourCount);
    if (quantizer.Quantize(palette) < 0) return 0;
    return WriteIndexRowsFromTable(colour, index, width, height, quantizer.cells_.get()) ? 1 : 0;
}

int VarianceQuantizer::Quantize(PaletteEntry* palette) {
    cells_ = AllocateZeroed<std::uint32_t>(kColourKeyCount);
    if (cells_ == nullptr) return -1;
    boxes_.resize(colourCount_);
    if (!Accumulate()) return -1;
    const int count = SplitBoxes();
    for (int j = 0; j < count; ++j)
        for (int channel = 0; channel < kChannels; ++channel)
            palette[j][channel] =
                static_cast<std::uint8_t>(std::lround(kPaletteScale * boxes_[j].mean[channel]));
    BuildInverseMap(count);
    return count;
}

bool VarianceQuantizer::Accumulate() {
    std::uint32_t* cells = cells_.get();
    auto& hist = boxes_[0].hist;
    std::vector<ColourKey> keys(static_cast<std::size_t>(width_));
    const bool complete = ForEachColourRow(colour_, height_, [&](const Sample* row) {
        RowKeys(row, width_, cells, keys.data());
        for (const ColourKey key : keys) {
            if (cells[key]++ == 0) colours_.push_back({key, 0});
            for (int channel = 0; channel < kChannels; ++channel)
                ++hist[channel][KeyChannel(key, channel)];
        }
    });
    if (!complete) return false;
    for (CountedColour& colour : colours_)
        colour.count = cells[colour.key];
    return true;
}

int VarianceQuantizer::SplitBoxes() {
    VarianceBox& whole = boxes_[0];
    whole.min = {0, 0, 0};
    whole.max = {kLevels, kLevels, kLevels};
    whole.weight = static_cast<int>(total_);
    whole.first = 0;
    whole.last = colours_.size();
    ComputeStats(whole);
    int made = 1;
    while (made < static_cast<int>(colourCount_)) {
        const int largest = PickLargestSse(made);
        if (!SplitBox(boxes_[largest], boxes_[made])) break;
        ++made;
    }
    return made;
}

int VarianceQuantizer::PickLargestSse(int count) const {
    int largest = 0;
    for (int j = 1; j < count; ++j)
        if (boxes_[j].sse > boxes_[largest].sse) largest = j;
    return largest;
}

bool VarianceQuantizer::SplitBox(VarianceBox& box, VarianceBox& high) {
    if (box.sse == 0 || std::isnan(box.sse) || box.weight == 0) return false;
    int bestChannel = -1;
    double bestScore = std::numeric_limits<double>::max();
    VarianceBox bestLow;
    VarianceBox bestHigh;
    for (int channel = 0; channel < kChannels; ++channel) {
        VarianceBox low;
        VarianceBox upper;
        const bool split = SplitAlongAxis(box, channel, low, upper);
        const double score = split ? low.sse + upper.sse : std::numeric_limits<double>::max();
        if (split && (bestChannel < 0 || score < bestScore)) {
            bestChannel = channel;
            bestScore = score;
            bestLow = low;
            bestHigh = upper;
        }
    }
    if (bestChannel < 0) return false;
    // Keep each part's colours together: the low part's first.
    const int cut = bestLow.max[bestChannel];
    const auto begin = colours_.begin();
    const auto middle = std::partition(
        begin + static_cast<std::ptrdiff_t>(box.first), begin + static_cast<std::ptrdiff_t>(box.last),
        [&](const CountedColour& colour) { return KeyChannel(colour.key, bestChannel) < cut; });
    bestLow.last = bestHigh.first = static_cast<std::size_t>(middle - begin);
    box = bestLow;
    high = bestHigh;
    return true;
}

bool VarianceQuantizer::SplitAlongAxis(const VarianceBox& box, int channel, VarianceBox& low,
                                       VarianceBox& high) const {
    const int lo = box.min[channel];
    const int hi = box.max[channel];
    if (lo + 1 == hi) return false;
    const float mean = box.mean[channel];
    const auto& hist = box.hist[channel];
    const int start = static_cast<int>((lo + mean) / 2);
    const int end = static_cast<int>((hi + mean) / 2);
    const int weight = box.weight;
    int below = 0;
    for (int v = lo; v < start; ++v)
        below += hist[v];
    // The bins below start count towards the low part's weight only.
    double partMean = 0;
    float best = -1;
    int bestPoint = start;
    int bestWeight = weight;
    for (int v = start; v <= end; ++v) {
        below += hist[v];
        if (below == weight) break;
        partMean += static_cast<double>(static_cast<long long>(v) * hist[v]) / weight;
        const double offset = mean - partMean;
        const double score = offset * offset * below / (weight - below);
        if (score > best) {
            best = static_cast<float>(score);
            bestPoint = v;
            bestWeight = below;
        }
    }
    low = box;
    high = box;
    low.weight = bestWeight;
    low.max[channel] = bestPoint + 1;
    high.weight = weight - bestWeight;
    high.min[channel] = bestPoint + 1;
    RecomputeMarginals(low, high, channel);
    ComputeStats(low);
    ComputeStats(high);
    return true;
}

void VarianceQuantizer::RecomputeMarginals(VarianceBox& low, VarianceBox& high, int channel) const {
    for (auto& marginal : low.hist)
        marginal.fill(0);
    const int cut = low.max[channel];
    for (std::size_t i = low.first; i < low.last; ++i) {
        const CountedColour& colour = colours_[i];
        if (KeyChannel(colour.key, channel) >= cut) continue;
        const int count = static_cast<int>(colour.count);
        for (int primary = 0; primary < kChannels; ++primary) {
            const int value = KeyChannel(colour.key, primary);
            low.hist[primary][value] += count;
            high.hist[primary][value] -= count;
        }
    }
}

void VarianceQuantizer::ComputeStats(VarianceBox& box) const {
    if (box.weight == 0) {
        box.sse = 0;
        return;
    }
    double sse = 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        std::uint64_t sum = 0;
        std::uint64_t squares = 0;
        for (int v = box.min[channel]; v < box.max[channel]; ++v) {
            const auto count = static_cast<std::uint64_t>(box.hist[channel][v]);
            sum += v * count;
            squares += static_cast<std::uint64_t>(v) * v * count;
        }
        const double average = static_cast<double>(sum) / box.weight;
        box.mean[channel] = static_cast<float>(average);
        sse += static_cast<double>(squares) - average * average * box.weight;
    }
    box.sse = sse / total_;
}

void VarianceQuantizer::BuildInverseMap(int count) {
    cellLists_.assign(kCellCount, CellList{});
    for (int i = 0; i < count; ++i)
        FillBoxCells(i, FindCandidates(boxes_[i], count));
}

std::vector<int> VarianceQuantizer::FindCandidates(const VarianceBox& box, int count) const {
    // Only a mean within the box's farthest corner distance of the box can be
    // the nearest mean of a colour inside it.
    float reach = 0;
    for (int channel = 0; channel < kChannels; ++channel) {
        const float toMin = static_cast<float>(box.min[channel]) - box.mean[channel];
        const float toMax = static_cast<float>(box.max[channel]) - box.mean[channel];
        reach += std::max(toMin * toMin, toMax * toMax);
    }
    reach = std::sqrt(reach);
    std::vector<int> candidates;
    for (int j = 0; j < count; ++j) {
        bool inside = true;
        for (int channel = 0; channel < kChannels && inside; ++channel) {
            const float mean = boxes_[j].mean[channel];
            inside = mean >= box.min[channel] - reach && mean <= box.max[channel] + reach;
        }
        if (inside) candidates.push_back(j);
    }
    return candidates;
}

std::span<const int> VarianceQuantizer::CellCandidates(int boxIndex, const std::vector<int>& candidates,
                                                       ColourKey key) {
    const std::size_t cell = (key >> (16 + kCellBits) & kCellMask) << (2 * kCellIndexBits) |
                             (key >> (8 + kCellBits) & kCellMask) << kCellIndexBits |
                             (key >> kCellBits & kCellMask);
    CellList& list = cellLists_[cell];
    if (list.box != boxIndex) {
        // A candidate whose nearest point of the region is farther than
        // another's farthest point cannot be nearest to any colour there.
        // The margin keeps every candidate whose computed distance could
        // still tie, so the first nearest stays the same.
        const VarianceBox& box = boxes_[boxIndex];
        std::array<double, kChannels> low{};
        std::array<double, kChannels> high{};
        for (int channel = 0; channel < kChannels; ++channel) {
            const int cellLow = KeyChannel(key, channel) & ~((1 << kCellBits) - 1);
            low[channel] = std::max(cellLow, box.min[channel]);
            high[channel] = std::min(cellLow + (1 << kCellBits) - 1, box.max[channel] - 1);
        }
        std::vector<double> nearest(candidates.size());
        double bound = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            double near = 0;
            double far = 0;
            for (int channel = 0; channel < kChannels; ++channel) {
                const double mean = boxes_[candidates[i]].mean[channel];
                const double gap = std::max({low[channel] - mean, mean - high[channel], 0.0});
                const double reach = std::max(std::abs(low[channel] - mean), std::abs(high[channel] - mean));
                near += gap * gap;
                far += reach * reach;
            }
            nearest[i] = near;
            bound = std::min(bound, far);
        }
        bound = bound * (1 + kBoundMargin) + kBoundMargin;
        list = {boxIndex, cellCandidates_.size(), 0};
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (nearest[i] > bound) continue;
            cellCandidates_.push_back(candidates[i]);
            ++list.count;
        }
    }
    return {cellCandidates_.data() + list.first, list.count};
}

void VarianceQuantizer::FillBoxCells(int boxIndex, const std::vector<int>& candidates) {
    // Only the colours that occur need an entry.
    const VarianceBox& box = boxes_[boxIndex];
    cellCandidates_.clear();
    std::uint32_t* cells = cells_.get();
    for (std::size_t i = box.first; i < box.last; ++i) {
        const ColourKey key = colours_[i].key;
        double nearest = std::numeric_limits<double>::max();
        int entry = 0;
        for (int j : CellCandidates(boxIndex, candidates, key)) {
            double distance = 0;
            for (int channel = 0; channel < kChannels; ++channel) {
                const double offset = KeyChannel(key, channel) - static_cast<double>(boxes_[j].mean[channel]);
                distance += offset * offset;
            }
            if (distance < nearest) {
                nearest = distance;
                entry = j;
            }
        }
        cells[key] = static_cast<std::uint32_t>(entry);
    }
}

}  // namespace qorv
