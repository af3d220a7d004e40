// One libFuzzer target: QORV_FUZZ_TARGET names the entry it feeds.
#include "fuzz_entries.h"

#include <cstdio>
#include <cstdlib>

namespace {

const qorv::fuzz::FuzzEntry& Entry() {
    static const qorv::fuzz::FuzzEntry* const entry = [] {
        const qorv::fuzz::FuzzEntry* found = qorv::fuzz::FindFuzzEntry(QORV_FUZZ_TARGET);
        if (found == nullptr) {
            std::fprintf(stderr, "no fuzz entry %s in this build\n", QORV_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    return *entry;
}

}  // namespace

// One empty input before fuzzing starts loads the plug-in, so that libFuzzer
// counts its coverage from the first input on.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Entry().read({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Entry().read({data, size});
    return 0;
}
