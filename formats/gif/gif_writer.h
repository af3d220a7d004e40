// Writes a document's data as a GIF file, record by record through giflib's
// encoder, into a temporary file that replaces the target only when every
// write and the close succeeded.
#pragma once

#include "gif_data.h"

namespace qorv::gif {

// What the writer refuses before it writes a byte: larger sizes than a GIF's
// fields hold, or an image whose pixels were released.
// 1, or -1 with the last message set.
int CheckWritable(const GifData& data);

// Expects data fitted to its answers (FitForSave).  1, or -1 with the old
// file left as it was.
int WriteGifFile(const char* path, const GifData& data);

}  // namespace qorv::gif
