// Files of the two test formats, written and read by the tests themselves,
// and the fixture pieces that the host's tests share.
#pragma once

#include "host/core/host.h"

#include <qorv/abi.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qorv::host::testing {

inline constexpr char kRichMagic[] = "QTSR";
inline constexpr char kPlainMagic[] = "QTSP";

struct TestImage {
    int width = 0;
    int height = 0;
    bool grey = false;
    bool alpha = false;
    std::vector<Sample> picture;  // width x height x (grey ? 1 : 3)
    std::vector<Sample> alphaSamples;
};

struct TestFile {
    std::string magic;
    std::string note;
    std::vector<TestImage> images;
};

// An image whose samples follow a pattern of the seed, so that images differ.
TestImage PatternImage(int width, int height, bool grey, bool alpha, Sample seed);

void WriteTestFile(const std::filesystem::path& path, const TestFile& file);
// Throws when the file is not a whole test file.
TestFile ReadTestFile(const std::filesystem::path& path);

// A fresh folder below the system's temporary folder, removed by its owner.
class TemporaryFolder {
  public:
    TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The two test formats, loaded into a host.
struct TestFormats {
    explicit TestFormats(Host& host);
    PluginLibrary& rich;
    PluginLibrary& plain;
};

// What the format was asked since the journal was last cleared, "Load;..."
std::string Journal(Host& host, const PluginLibrary& format);
void ClearJournal(Host& host, const PluginLibrary& format);
void SetAnswer(Host& host, const PluginLibrary& format, const std::string& key, const std::string& value);

// A real plug-in of the build, or null when it has not been built.
PluginLibrary* LoadRealPlugin(Host& host, const std::string& name);

}  // namespace qorv::host::testing
