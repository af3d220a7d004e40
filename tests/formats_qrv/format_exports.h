// A format plug-in loaded for a test, its document exports, and a scratch
// folder for the files the test writes.
#pragma once

#include "host/core/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qorv::host {

// A folder of its own for each test, removed after it unless
// QORV_KEEP_TEST_FILES is set.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() /
                (prefix + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (std::getenv("QORV_KEEP_TEST_FILES") == nullptr) std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A format plug-in loaded into a host, with its document exports.
class FormatTest : public ::testing::Test {
  protected:
    FormatTest(const std::string& library, const std::string& scratchPrefix)
        : plugin(host.Load(library)), scratch(scratchPrefix) {}

    std::string PathOf(const std::string& name) const { return scratch.PathOf(name); }

    Host host;
    PluginLibrary& plugin;
    ScratchFolder scratch;
    const std::filesystem::path& folder = scratch.path();
    DllCreateImageDocFn create = plugin.Export<DllCreateImageDocFn>("dllCreateImageDoc");
    DllDestroyImageDocFn destroy = plugin.Export<DllDestroyImageDocFn>("dllDestroyImageDoc");
    DllGetNumImagesFn getCount = plugin.Export<DllGetNumImagesFn>("dllGetNumImages");
    DllSetNumImagesFn setCount = plugin.Export<DllSetNumImagesFn>("dllSetNumImages");
    DllGetImageInfoFn info = plugin.Export<DllGetImageInfoFn>("dllGetImageInfo");
    DllGetImageDataFn getData = plugin.Export<DllGetImageDataFn>("dllGetImageData");
    DllRelaxImageDataFn relax = plugin.Export<DllRelaxImageDataFn>("dllRelaxImageData");
    DllPutImageFn put = plugin.Export<DllPutImageFn>("dllPutImage");
    DllLoadImageFileFn load = plugin.Export<DllLoadImageFileFn>("dllLoadImageFile");
    DllPreSaveImageFileFn preSave = plugin.Export<DllPreSaveImageFileFn>("dllPreSaveImageFile");
    DllSaveImageFileFn save = plugin.Export<DllSaveImageFileFn>("dllSaveImageFile");
    DllIdentifyImageFileFn identify = plugin.Export<DllIdentifyImageFileFn>("dllIdentifyImageFile");
};

}  // namespace qorv::host
