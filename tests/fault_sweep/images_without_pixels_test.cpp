// Images without pixels take no memory for their rows, in every reader that
// keeps its images in row buffers: here a small GIF of many frames of no
// columns and 65535 rows each (some 1.5 MiB a frame, before).
#include "host/core/document.h"
#include "tests/fault_sweep/operation_rows.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace qorv::fault_sweep {
namespace {

constexpr long kMostGrowthKilobytes = 64 * 1024;
constexpr int kFrames = 200;
constexpr int kRows = 65535;

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void PutLittle(Bytes& bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A GIF89a of a 1 x 1 screen with a two-colour table, and frames of 0 x
// kRows, each with its code size and one data block of a clear code.
Bytes FramesWithoutColumns() {
    Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
    PutLittle(file, 1);
    PutLittle(file, 1);
    file.insert(file.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    for (int frame = 0; frame < kFrames; ++frame) {
        file.push_back(0x2C);
        PutLittle(file, 0);
        PutLittle(file, 0);
        PutLittle(file, 0);
        PutLittle(file, kRows);
        file.insert(file.end(), {0, 2, 1, 0x04, 0});
    }
    file.push_back(0x3B);
    return file;
}

TEST(ImagesWithoutPixelsTest, AGifOfFramesWithoutColumnsTakesNoMemoryPerRow) {
    const std::string path = ScratchFolder() + "/no-columns.gif";
    WriteFile(path, FramesWithoutColumns());
    host::PluginLibrary& gif = Plugin("Qorv_GIF");
    const long before = PeakKilobytes();
    {
        host::FormatDocument document(gif, nullptr, true);
        document.Load(path);
    }
    // QorvStudio's road reads the same file.
    try {
        host::Document::Load(gif, path);
    } catch (const host::DocumentFailure&) {
        // No frame has pixels to show: refusing the file is right too.
    }
    EXPECT_LT(PeakKilobytes() - before, kMostGrowthKilobytes);
}

}  // namespace
}  // namespace qorv::fault_sweep
