#include "fuzz_entries.h"

#include "fuzz_entries_impl.h"

#include <algorithm>
#include <array>

namespace qorv::fuzz {

namespace {

constexpr FuzzEntry kEntries[] = {
    {"qrv", [](FuzzInput input) { return ReadImageFile("QRV", "qrv", input); }},
    {"bmp", [](FuzzInput input) { return ReadImageFile("BMP", "bmp", input); }},
    {"gif", [](FuzzInput input) { return ReadImageFile("GIF", "gif", input); }},
    {"expression", RunExpression},
#ifdef QORV_FUZZ_KERNELS
    {"krn", ReadKernelFile},
#endif
#ifdef QORV_FUZZ_PIXEL_MAPS
    {"pmf", ReadPixelMapFile},
#endif
#ifdef QORV_FUZZ_TONE_CURVES
    {"hmf", ReadToneCurveFile},
#endif
};

}  // namespace

std::span<const FuzzEntry> FuzzEntries() {
    return kEntries;
}

const FuzzEntry* FindFuzzEntry(std::string_view target) {
    const auto found = std::find_if(std::begin(kEntries), std::end(kEntries),
                                    [&](const FuzzEntry& entry) { return entry.target == target; });
    return found != std::end(kEntries) ? found : nullptr;
}

}  // namespace qorv::fuzz
