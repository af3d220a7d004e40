// Reads a GIF87a or GIF89a file, record by record through giflib's decoder,
// into a document's data.
#pragma once

#include "gif_data.h"

#include <cstdio>

namespace qorv::gif {

// The version a file's first six bytes declare, or -1 for neither.
int ReadGifType(std::FILE* file);

// 1 when the whole file was read, -1 when it could not be; a failure that has
// words stores them as the last message.  A failed read leaves the images
// read so far.
int ReadGifFile(const char* path, GifData& data);

}  // namespace qorv::gif
