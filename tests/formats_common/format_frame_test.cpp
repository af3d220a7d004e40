#include "host/core/host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qorv::host {
namespace {

class FormatFrameTest : public ::testing::Test {
  protected:
    Host host;
    PluginLibrary& plugin = host.Load(FORMAT_TEST_PLUGIN);
    DllCreateImageDocFn create = plugin.Export<DllCreateImageDocFn>("dllCreateImageDoc");
    DllDestroyImageDocFn destroy = plugin.Export<DllDestroyImageDocFn>("dllDestroyImageDoc");
    DllGetNumImagesFn count = plugin.Export<DllGetNumImagesFn>("dllGetNumImages");

    int Create(int noDialog = 1) {
        int handle = -1;
        EXPECT_EQ(create(nullptr, noDialog, &handle), noDialog != 0 ? 1 : 0);
        return handle;
    }
};

TEST_F(FormatFrameTest, ReportsItsDescriptors) {
    const FormatInfo& info = plugin.formatInfo();
    EXPECT_EQ(info.formatId[0], 1);
    EXPECT_EQ(info.formatId[15], 16);
    EXPECT_EQ(info.defaultExtension, "TST");
    EXPECT_EQ(info.extensionList, "TST;TEST");
    EXPECT_EQ(info.iconGroupId, 76);
    EXPECT_EQ(info.flags[2], 1);
    EXPECT_EQ(info.flags[7], 0);
}

TEST_F(FormatFrameTest, HandlesCountUpAndAreNeverReused) {
    EXPECT_EQ(Create(), 1);
    EXPECT_EQ(Create(), 2);
    EXPECT_EQ(Create(), 3);
    EXPECT_EQ(destroy(2), 1);
    EXPECT_EQ(destroy(2), 0);
    EXPECT_EQ(Create(), 4);
    ASSERT_EQ(plugin.Export<DllDeinitFn>("dllDeinit")(), 1);
    int images = 99;
    EXPECT_EQ(count(1, &images), 0) << "dllDeinit destroyed every document";
    EXPECT_EQ(Create(), 5) << "the count goes on";
}

TEST_F(FormatFrameTest, UnregisteredHandlesGetTheirFailureValues) {
    int images = 99;
    EXPECT_EQ(count(42, &images), 0);
    EXPECT_EQ(images, 99);
    EXPECT_EQ(plugin.Export<DllLoadImageFileFn>("dllLoadImageFile")(42, "x"), -1);
    EXPECT_EQ(plugin.Export<DllSaveImageFileFn>("dllSaveImageFile")(42, "x"), -1);
    EXPECT_EQ(plugin.Export<DllEditImagePropsFn>("dllEditImageProps")(nullptr, 42, 0), -1);
    EXPECT_EQ(plugin.Export<DllSetNumImagesFn>("dllSetNumImages")(42, 1), 0);
    EXPECT_EQ(plugin.LastMessage(), "");
}

TEST_F(FormatFrameTest, CancelledCreationKeepsTheDocument) {
    const int handle = Create(0);
    EXPECT_EQ(handle, 1);
    int images = 0;
    ASSERT_EQ(count(handle, &images), 1);
    EXPECT_EQ(images, 1);
}

TEST_F(FormatFrameTest, ExceptionsInADocumentBecomeTheMessage) {
    const int handle = Create();
    EXPECT_EQ(plugin.Export<DllSetNumImagesFn>("dllSetNumImages")(handle, -1), 0);
    EXPECT_EQ(plugin.LastMessage(), "negative count");
}

TEST_F(FormatFrameTest, IdentifiesByTheFormatsRule) {
    auto identify = plugin.Export<DllIdentifyImageFileFn>("dllIdentifyImageFile");
    const auto path =
        std::filesystem::temp_directory_path() / ("qorv-identify-" + std::to_string(::getpid()));
    EXPECT_EQ(identify(path.c_str()), 0) << "a missing file";
    EXPECT_EQ(identify(nullptr), 0);
    std::ofstream(path) << "TESTING";
    EXPECT_EQ(identify(path.c_str()), 1);
    std::ofstream(path) << "TES";
    EXPECT_EQ(identify(path.c_str()), 0);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace qorv::host
