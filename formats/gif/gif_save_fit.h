// Fits what a document holds to its save answers before it is written.  The
// save dialog comes after the images were put, so the palette sizes and the
// quantizer it chose may not match the pixels held: colours that were put are
// reduced again through the host's quantizer, loaded palettes are compacted
// or reduced, and the images without a palette of their own are mapped onto
// one global table that holds their colours.  Afterwards every image's
// indices lie within the table it is written against.
#pragma once

#include "gif_data.h"

#include "framework/core/host_services.h"

namespace qorv::gif {

// 1, or -1 with the last message set; a failure may leave some images
// already fitted, each still consistent in itself.
int FitForSave(GifData& data, const HostServices& host, HostCookie cookie);

// Reduces colours (held as samples in a host-visible buffer) to a palette of
// count entries and an index plane through the host's quantizer.
bool QuantizeThroughHost(const HostServices& host, int quantizerId, ImageHandle colours, int count,
                         Palette& palette, ImageHandle indices);

}  // namespace qorv::gif
