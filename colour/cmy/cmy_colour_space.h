// Cyan, magenta and yellow: the complements of red, green and blue.
#pragma once

#include "colour/common/colour_space_plugin.h"

namespace qorv {

class CmyColorSpace {
  public:
    // Every sample complemented; the same step converts either way.
    static Pixel Complement(const Pixel& pixel);
};

}  // namespace qorv
