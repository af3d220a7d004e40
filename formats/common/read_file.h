// Opens the file that a format reads.  Only a regular file is opened: a named
// pipe, a device or a folder is refused at once, with a message, since
// reading one may wait for ever or never end.
#pragma once

#include <cstdio>
#include <memory>

namespace qorv {

using ReadFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The file opened for reading in byte mode, or null: without a message when
// it cannot be opened (it is missing, or may not be read), with one when it
// is no regular file.
ReadFile OpenForReading(const char* path);

}  // namespace qorv
