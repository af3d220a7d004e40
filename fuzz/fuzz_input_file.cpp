#include "fuzz_input_file.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace qorv::fuzz {

namespace {

// Removes the folder at exit: libFuzzer ends a run with exit().
struct OwnFolder {
    std::filesystem::path path;
    OwnFolder() {
        path = std::filesystem::temp_directory_path() / ("qorv-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~OwnFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& InputFolder() {
    static const OwnFolder folder;
    static const std::string text = folder.path.string();
    return text;
}

std::string WriteInputFile(FuzzInput input, const std::string& name, const std::string& extension) {
    std::string path = InputFolder() + "/" + name + "." + extension;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (file == nullptr) throw std::runtime_error("cannot open " + path);
    // An empty input may come without an address: fwrite wants one.
    const bool written =
        input.empty() || std::fwrite(input.data(), 1, input.size(), file.get()) == input.size();
    if (!written || std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace qorv::fuzz
