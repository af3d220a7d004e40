#include "colour/cmy/cmy_colour_space.h"

namespace qorv {

Pixel CmyColorSpace::Complement(const Pixel& pixel) {
    return {~pixel[0], ~pixel[1], ~pixel[2]};
}

}  // namespace qorv
