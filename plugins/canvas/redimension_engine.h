// Changes the canvas size of one image plane without scaling its content:
// the part of the old picture that fits is placed where the anchor says and
// the rest of the new canvas is filled, in the colour plane with the fill
// colour and in the alpha plane with full opacity.
#pragma once

#include <qorv/abi.h>

#include <cstdint>

namespace qorv::canvas {

// Where the old picture sits on the new canvas: row (anchor / 3) top, middle
// or bottom, column (anchor % 3) left, middle or right.
enum CanvasAnchor : int {
    kTopLeft = 0,
    kTopMiddle,
    kTopRight,
    kMiddleLeft,
    kCenter,
    kMiddleRight,
    kBottomLeft,
    kBottomMiddle,
    kBottomRight,
    kAnchorCount
};

// The platform's colour word: red in bits 0-7, green 8-15, blue 16-23.
using ColorRef = std::uint32_t;

struct AnchorGeometry {
    int srcTop = 0, srcLeft = 0;  // where the kept part starts in the old picture
    int dstTop = 0, dstLeft = 0;  // where it lands on the new canvas
};

// A shrinking axis crops the old picture from the source offset, a growing
// one places it at the destination offset; with middle placement and an odd
// difference the extra pixel goes to the far side.
AnchorGeometry ComputeAnchorGeometry(CanvasAnchor anchor, int oldWidth, int oldHeight, int newWidth,
                                     int newHeight);

// Resize the destination through the host, then fill and copy row by row,
// one progress step per copied row.  False when the size query, the resize
// or a row lock fails, or when the user cancelled the progress.
bool RedimensionColorPlane(ImageHandle source, ImageHandle destination, unsigned newWidth, unsigned newHeight,
                           CanvasAnchor anchor, ColorRef fill);
bool RedimensionSinglePlane(ImageHandle source, ImageHandle destination, unsigned newWidth,
                            unsigned newHeight, CanvasAnchor anchor);

}  // namespace qorv::canvas
