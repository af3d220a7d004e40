#include "host/core/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace qorv::host {
namespace {

TEST(SettingsStoreTest, ValuesPersistPerPlugin) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("qorv-settings-" + std::to_string(::getpid()));
    const std::string awkward = "a=b\\c\nnext line";
    {
        SettingsStore store;
        store.SetFolder(folder.string());
        EXPECT_FALSE(store.Read("Qorv_GIF", "DefQuant"));
        ASSERT_TRUE(store.Write("Qorv_GIF", "DefQuant", "Octree"));
        ASSERT_TRUE(store.Write("Qorv_GIF", "key=with\\odd", awkward));
        ASSERT_TRUE(store.Write("Qorv_BMP", "DefQuant", "Variance"));
    }
    SettingsStore reread;
    reread.SetFolder(folder.string());
    EXPECT_EQ(reread.Read("Qorv_GIF", "DefQuant"), "Octree");
    EXPECT_EQ(reread.Read("Qorv_GIF", "key=with\\odd"), awkward);
    EXPECT_EQ(reread.Read("Qorv_BMP", "DefQuant"), "Variance");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qorv::host
