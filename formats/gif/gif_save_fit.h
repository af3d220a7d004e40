// Fits what a document holds to its save answers before it is written.  The
// save dialog comes after the images were put, so the palette sizes and the
// quantizer it chose may not match the pixels held: colours that were put are
// reduced again through the host's quantizer, from the bytes kept of them,
// loaded palettes are compacted or reduced, and the images without a palette
// of their own are mapped onto one global table that holds their colours.  Afterwards every image's
// indices lie within the table it is written against.
#pragma once

#include "gif_data.h"

#include "framework/core/host_services.h"

namespace qorv::gif {

// 1, or -1 with the last message set; a failure may leave some images
// already fitted, each still consistent in itself.
int FitForSave(GifData& data, const HostServices& host, HostCookie cookie);

// Reduces the colours that an image was put with (its putColours, its
// indices sized as they are) to a palette of its own of count entries through
// the quantizer that the settings name.  PutImage and the save reduce by this
// one rule, so that the same picture with the same answers gives the same
// file whichever of them reduced it.  False with the last message set.
bool ReducePutColours(GifData& data, GifImage& image, int count, const HostServices& host, HostCookie cookie);

}  // namespace qorv::gif
