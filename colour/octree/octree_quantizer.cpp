#include "colour/octree/octree_quantizer.h"

namespace qorv {
namespace {

// The palette index of each 7-bit colour once its leaf has been looked up
// (bit 0 of a primary never selects a child), plus one; 0 while unknown.
constexpr int kKeptBits = 7;
constexpr std::size_t kMemoSize = std::size_t{1} << (kChannels * kKeptBits);

// The bits of a colour key that choose children: bits 7 to 1 of each primary.
constexpr ColourKey kSelectingBits = 0xFEFEFE;

std::size_t MemoSlot(ColourKey colour) {
    return (colour >> 17 & 0x7F) << 14 | (colour >> 9 & 0x7F) << 7 | (colour >> 1 & 0x7F);
}

}  // namespace

int OctreeQuantizer::ChildIndex(ColourKey colour, int level) {
    if (level == 0) return 0;  // the root has a single child
    const int bit = kLeafLevels - level;
    return (KeyChannel(colour, 0) >> bit & 1) << 2 | (KeyChannel(colour, 1) >> bit & 1) << 1 |
           (KeyChannel(colour, 2) >> bit & 1);
}

OctreeQuantizer::OctreeQuantizer(unsigned colourCount) : colourCount_(colourCount) {
    root_ = NewNode(0);
    reducible_.fill(kNone);  // so the root is never folded
}

int OctreeQuantizer::Run(int width, int height, ImageHandle colour, PaletteEntry* palette, ImageHandle index,
                         unsigned colourCount) {
    OctreeQuantizer tree(colourCount);
    const bool counted = ForEachColourRow(colour, height, [&](const Sample* row) {
        for (int x = 0; x < width; ++x, row += kChannels) {
            tree.AddColor(PixelKey(row));
            while (tree.leafCount_ > tree.colourCount_ && tree.ReduceTree()) {
            }
        }
    });
    if (!counted) return 0;
    int count = 0;
    tree.BuildPalette(tree.root_, palette, count);
    ZeroedArray<std::uint16_t> memo = AllocateZeroed<std::uint16_t>(kMemoSize);
    if (memo == nullptr) return 0;
    std::uint16_t* known = memo.get();
    return WriteIndexRows(colour, index, height,
                          [&](const Sample* pixel, std::uint8_t* out) {
                              for (int x = 0; x < width; ++x, pixel += kChannels) {
                                  const ColourKey key = PixelKey(pixel);
                                  std::uint16_t& slot = known[MemoSlot(key)];
                                  if (slot == 0) slot = static_cast<std::uint16_t>(tree.FindIndex(key) + 1);
                                  out[x] = static_cast<std::uint8_t>(slot - 1);
                              }
                          })
               ? 1
               : 0;
}

OctreeQuantizer::NodeRef OctreeQuantizer::NewNode(int level) {
    NodeRef node;
    if (!freeNodes_.empty()) {
        node = freeNodes_.back();
        freeNodes_.pop_back();
        nodes_[node] = OctreeNode{};
    } else {
        node = static_cast<NodeRef>(nodes_.size());
        nodes_.emplace_back();
    }
    OctreeNode& created = nodes_[node];
    created.level = level;
    if (level == leafLevel_) {
        created.isLeaf = true;
        ++leafCount_;
    } else {
        created.nextReducible = reducible_[level];
        reducible_[level] = node;
    }
    return node;
}

void OctreeQuantizer::FreeNode(NodeRef node) {
    freeNodes_.push_back(node);
}

void OctreeQuantizer::AddColor(ColourKey colour) {
    NodeRef node = root_;
    int level = 0;
    while (!nodes_[node].isLeaf) {
        const int slot = ChildIndex(colour, level);
        NodeRef next = nodes_[node].child[slot];
        if (next == kNone) {
            next = NewNode(level + 1);
            nodes_[node].child[slot] = next;  // after NewNode, which may move the nodes
        }
        node = next;
        ++level;
    }
    OctreeNode& leaf = nodes_[node];
    ++leaf.pixelCount;
    leaf.sumR += KeyChannel(colour, 0);
    leaf.sumG += KeyChannel(colour, 1);
    leaf.sumB += KeyChannel(colour, 2);
}

OctreeQuantizer::NodeRef OctreeQuantizer::PickReducible() {
    int level = leafLevel_ - 1;
    while (level > 0 && reducible_[level] == kNone)
        --level;
    if (reducible_[level] == kNone) return kNone;
    leafLevel_ = level + 1;  // nodes at that depth are leaves from now on
    const NodeRef node = reducible_[level];
    reducible_[level] = nodes_[node].nextReducible;
    return node;
}

bool OctreeQuantizer::ReduceTree() {
    const NodeRef node = PickReducible();
    if (node == kNone) return false;
    OctreeNode& folded = nodes_[node];
    unsigned children = 0;
    for (NodeRef& child : folded.child) {
        if (child == kNone) continue;
        const OctreeNode& leaf = nodes_[child];
        folded.pixelCount += leaf.pixelCount;
        folded.sumR += leaf.sumR;
        folded.sumG += leaf.sumG;
        folded.sumB += leaf.sumB;
        FreeNode(child);
        child = kNone;
        ++children;
    }
    folded.isLeaf = true;
    leafCount_ = leafCount_ + 1 - children;
    return true;
}

void OctreeQuantizer::BuildPalette(NodeRef node, PaletteEntry* palette, int& count) {
    OctreeNode& current = nodes_[node];
    if (!current.isLeaf) {
        for (NodeRef child : current.child)
            if (child != kNone) BuildPalette(child, palette, count);
        return;
    }
    const std::uint64_t pixels = current.pixelCount;
    palette[count][0] = static_cast<std::uint8_t>(current.sumR / pixels);
    palette[count][1] = static_cast<std::uint8_t>(current.sumG / pixels);
    palette[count][2] = static_cast<std::uint8_t>(current.sumB / pixels);
    current.paletteIndex = static_cast<std::uint8_t>(count);
    ++count;
}

std::uint8_t OctreeQuantizer::FindIndex(ColourKey colour) const {
    NodeRef node = root_;
    int level = 0;
    while (!nodes_[node].isLeaf) {
        const NodeRef next = nodes_[node].child[ChildIndex(colour, level)];
        // A colour that the counting pass never saw (the rows changed
        // between the passes) leaves the tree here.
        if (next == kNone) return NearestLeaf(node, colour);
        node = next;
        ++level;
    }
    return nodes_[node].paletteIndex;
}

std::uint8_t OctreeQuantizer::NearestLeaf(NodeRef below, ColourKey colour) const {
    // Bit 0 of a primary selects no leaf, so it takes no part here either:
    // colours that share a memo slot share their answer.
    const ColourKey kept = colour & kSelectingBits;
    std::uint8_t best = 0;
    long bestDistance = -1;
    std::vector<NodeRef> pending{below};
    while (!pending.empty()) {
        const OctreeNode& node = nodes_[pending.back()];
        pending.pop_back();
        if (!node.isLeaf) {
            for (NodeRef child : node.child)
                if (child != kNone) pending.push_back(child);
            continue;
        }
        const std::uint64_t pixels = node.pixelCount;
        if (pixels == 0) continue;
        const std::uint64_t sums[kChannels] = {node.sumR, node.sumG, node.sumB};
        long distance = 0;
        for (int channel = 0; channel < kChannels; ++channel) {
            const long difference = static_cast<long>(sums[channel] / pixels) - KeyChannel(kept, channel);
            distance += difference * difference;
        }
        // Equal distances go to the lower palette entry.
        if (bestDistance < 0 || distance < bestDistance ||
            (distance == bestDistance && node.paletteIndex < best)) {
            best = node.paletteIndex;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace qorv
