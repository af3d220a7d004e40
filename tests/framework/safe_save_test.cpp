#include "framework/core/safe_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qorv {
namespace {

namespace fs = std::filesystem;

class SafeSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qorv-safe-save-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        target = (folder / "picture.bin").string();
        std::ofstream(target) << "old";
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    std::string Contents() const {
        std::ifstream file(target);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    fs::path folder;
    std::string target;
};

TEST_F(SafeSaveTest, CommitReplacesTheFile) {
    SafeSave save(target);
    ASSERT_TRUE(save.ok());
    EXPECT_TRUE(save.Write("new", 3));
    EXPECT_EQ(Contents(), "old") << "nothing changes before the commit";
    EXPECT_TRUE(save.Commit());
    EXPECT_EQ(Contents(), "new");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(SafeSaveTest, AbandonedOrFailedSaveLeavesTheOldFile) {
    {
        SafeSave save(target);
        save.Write("half", 4);
    }
    EXPECT_EQ(Contents(), "old");
    {
        SafeSave save(target);
        save.Write("bad", 3);
        save.Fail();
        EXPECT_FALSE(save.Commit());
    }
    EXPECT_EQ(Contents(), "old");
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left behind";
}

TEST_F(SafeSaveTest, ReadOnlyFolderFailsWithoutTouchingTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    SafeSave save(target);
    EXPECT_FALSE(save.ok());
    EXPECT_FALSE(save.Write("new", 3));
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(Contents(), "old");
}

TEST_F(SafeSaveTest, MissingFolderFails) {
    SafeSave save((folder / "absent" / "picture.bin").string());
    EXPECT_FALSE(save.ok());
    EXPECT_FALSE(save.Commit());
}

TEST_F(SafeSaveTest, OnlyFilesAreSavedOver) {
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder / "sub");
    for (const std::string& target : {pipe, (folder / "sub").string()}) {
        SafeSave save(target);
        EXPECT_FALSE(save.ok()) << target;
        EXPECT_FALSE(save.Commit()) << target;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(FilesInFolder(), 3u);
}

TEST_F(SafeSaveTest, FullDeviceFailsTheCommit) {
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    // Writing through a stream on /dev/full fails at the flush; SafeSave
    // must report it rather than rename a truncated file.
    SafeSave save(target);
    ASSERT_TRUE(save.ok());
    std::FILE* full = std::freopen("/dev/full", "wb", save.stream());
    ASSERT_NE(full, nullptr);
    std::vector<char> data(1 << 16, 'x');
    save.Write(data.data(), data.size());
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(Contents(), "old");
}

TEST_F(SafeSaveTest, NewFileKeepsTheUsualPermissions) {
    const std::string fresh = (folder / "fresh.bin").string();
    SafeSave save(fresh);
    save.Write("x", 1);
    ASSERT_TRUE(save.Commit());
    struct stat info {};
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

}  // namespace
}  // namespace qorv
