// The octree quantizer: every pixel's colour goes into a colour tree that is
// folded, deepest level first, whenever it has more leaves than palette
// colours; the leaves' mean colours make the palette.
#pragma once

#include "colour/common/quantizer_plugin.h"

#include <array>
#include <vector>

namespace qorv {

class OctreeQuantizer {
  public:
    // 1 for success, 0 when a row cannot be locked.
    static int Run(int width, int height, ImageHandle colour, PaletteEntry* palette, ImageHandle index,
                   unsigned colourCount);

    // Leaves lie at this depth at most; the root is level 0.
    static constexpr int kLeafLevels = 8;
    static constexpr int kChildren = 8;

    // The child that a colour takes at a node of the given level.
    static int ChildIndex(ColourKey colour, int level);

  private:
    using NodeRef = int;
    static constexpr NodeRef kNone = -1;

    struct OctreeNode {
        int level = 0;
        bool isLeaf = false;
        std::uint8_t paletteIndex = 0;
        std::uint32_t pixelCount = 0;
        // 64 bits: an image of 2^28 pixels sums to 2^36.
        std::uint64_t sumR = 0;
        std::uint64_t sumG = 0;
        std::uint64_t sumB = 0;
        std::array<NodeRef, kChildren> child{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
        NodeRef nextReducible = kNone;
    };

    explicit OctreeQuantizer(unsigned colourCount);
    NodeRef NewNode(int level);
    void FreeNode(NodeRef node);
    void AddColor(ColourKey colour);
    // The deepest internal node, the most recently made first; kNone when
    // only the root is left, which two or more leaves never allow.
    NodeRef PickReducible();
    // Folds that node's children into it; false when there is none.
    bool ReduceTree();
    void BuildPalette(NodeRef node, PaletteEntry* palette, int& count);
    std::uint8_t FindIndex(ColourKey colour) const;
    // The leaf below a node whose mean colour lies nearest to a colour; 0
    // when the node has no leaf, as in a tree that counted no pixel.
    std::uint8_t NearestLeaf(NodeRef below, ColourKey colour) const;

    unsigned colourCount_;
    int leafLevel_ = kLeafLevels;
    unsigned leafCount_ = 0;
    std::array<NodeRef, kLeafLevels> reducible_{};
    // The tree's nodes, and the slots of freed ones for reuse.
    std::vector<OctreeNode> nodes_;
    std::vector<NodeRef> freeNodes_;
    NodeRef root_ = kNone;
};

}  // namespace qorv
