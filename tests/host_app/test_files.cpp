#include "test_files.h"

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

namespace qorv::host::testing {

namespace {
template <class T>
void Put(std::ofstream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}
template <class T>
T Take(std::ifstream& in) {
    T value{};
    if (!in.read(reinterpret_cast<char*>(&value), sizeof value)) throw std::runtime_error("short test file");
    return value;
}
void PutSamples(std::ofstream& out, const std::vector<Sample>& samples) {
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(Sample)));
}
std::vector<Sample> TakeSamples(std::ifstream& in, std::size_t count) {
    std::vector<Sample> samples(count);
    if (!in.read(reinterpret_cast<char*>(samples.data()),
                 static_cast<std::streamsize>(count * sizeof(Sample))))
        throw std::runtime_error("short test file");
    return samples;
}
}  // namespace

TestImage PatternImage(int width, int height, bool grey, bool alpha, Sample seed) {
    TestImage image{width, height, grey, alpha, {}, {}};
    image.picture.resize(static_cast<std::size_t>(width) * height * (grey ? 1 : 3));
    for (std::size_t i = 0; i < image.picture.size(); ++i)
        image.picture[i] = seed * 2654435761u + static_cast<Sample>(i) * 40503u * 65537u;
    if (alpha) {
        image.alphaSamples.resize(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < image.alphaSamples.size(); ++i)
            image.alphaSamples[i] = ~image.picture[i];
    }
    return image;
}

void WriteTestFile(const std::filesystem::path& path, const TestFile& file) {
    std::ofstream out(path, std::ios::binary);
    out.write(file.magic.data(), 4);
    Put(out, static_cast<int>(file.images.size()));
    Put(out, static_cast<int>(file.note.size()));
    out.write(file.note.data(), static_cast<std::streamsize>(file.note.size()));
    for (const TestImage& image : file.images) {
        for (int value : {image.width, image.height, image.grey ? 1 : 0, image.alpha ? 1 : 0})
            Put(out, value);
        PutSamples(out, image.picture);
        PutSamples(out, image.alphaSamples);
    }
    if (!out) throw std::runtime_error("could not write " + path.string());
}

TestFile ReadTestFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    TestFile file;
    file.magic.resize(4);
    if (!in.read(file.magic.data(), 4)) throw std::runtime_error("no test file: " + path.string());
    const int count = Take<int>(in);
    file.note.resize(static_cast<std::size_t>(Take<int>(in)));
    in.read(file.note.data(), static_cast<std::streamsize>(file.note.size()));
    for (int index = 0; index < count; ++index) {
        TestImage image;
        image.width = Take<int>(in);
        image.height = Take<int>(in);
        image.grey = Take<int>(in) != 0;
        image.alpha = Take<int>(in) != 0;
        const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
        image.picture = TakeSamples(in, pixels * (image.grey ? 1 : 3));
        if (image.alpha) image.alphaSamples = TakeSamples(in, pixels);
        file.images.push_back(std::move(image));
    }
    if (in.peek() != std::ifstream::traits_type::eof()) throw std::runtime_error("trailing bytes");
    return file;
}

TemporaryFolder::TemporaryFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("qorv-host-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TestFormats::TestFormats(Host& host)
    : rich(host.Load(TEST_FORMAT_DIR "/Qorv_TestRich.so")),
      plain(host.Load(TEST_FORMAT_DIR "/Qorv_TestPlain.so")) {}

std::string Journal(Host& host, const PluginLibrary& format) {
    return host.settings().Read(format.fileName(), "Journal").value_or("");
}

void ClearJournal(Host& host, const PluginLibrary& format) {
    host.settings().Write(format.fileName(), "Journal", "");
}

void SetAnswer(Host& host, const PluginLibrary& format, const std::string& key, const std::string& value) {
    host.settings().Write(format.fileName(), key, value);
}

PluginLibrary* LoadRealPlugin(Host& host, const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(QORV_PLUGIN_DIR) / (name + ".so");
    return std::filesystem::exists(path) ? &host.Load(path.string()) : nullptr;
}

}  // namespace qorv::host::testing
