// The readers of outside input, each behind one entry point that takes the
// bytes of a file: the fuzz targets call them, and the regression test feeds
// them the seeds and the inputs the fuzzers once broke.  Every entry reads
// the bytes the way the host or the plug-in does; bad input gets the
// reader's failure result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qorv::fuzz {

using FuzzInput = std::span<const std::uint8_t>;

struct FuzzEntry {
    std::string_view target;  // the fuzz target and the folder of its inputs
    // True when the reader took the input as a good file.
    bool (*read)(FuzzInput input);
};

// Every entry of this build, in a fixed order.
std::span<const FuzzEntry> FuzzEntries();
// The entry of a target, or null.
const FuzzEntry* FindFuzzEntry(std::string_view target);

}  // namespace qorv::fuzz
