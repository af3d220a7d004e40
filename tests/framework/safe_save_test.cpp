#include "framework/core/safe_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace qorv {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kCouldNotSwitch = 100;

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

// Runs work in a child process as a user for whom the folder's permission
// bits hold (the administrator writes anywhere); the child's exit status.
template <class Work>
int AsAUserWhomPermissionsBind(Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(kCouldNotSwitch);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Where no file can be made beside the target, a file that may be written
// is saved in place: the same file, with its permission bits, and a save
// that fails or is abandoned before the commit still leaves it as it was.
// A new name there cannot be saved.
TEST_F(SafeSaveTest, AFileInAFolderThatMayNotBeWrittenIsSavedInPlace) {
    std::ofstream(target) << "old content";
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int outcome = AsAUserWhomPermissionsBind([&] {
        {
            SafeSave save(target);
            if (!save.ok() || !save.inPlace()) return 1;
            save.Write("half", 4);
            save.Fail();
            if (save.Commit()) return 2;
        }
        {
            SafeSave save(target);
            save.Write("abandoned", 9);
        }
        if (Contents() != "old content") return 3;
        SafeSave fresh((folder / "fresh.bin").string());
        if (fresh.ok()) return 4;
        SafeSave save(target);
        if (!save.Write("new", 3) || !save.Commit()) return 5;
        return 0;
    });
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(Contents(), "new") << "the old content is replaced, not kept past the new";
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A name of up to the longest that the folder allows saves: the temporary
// name beside it is cut to fit, and never inside a character.
TEST_F(SafeSaveTest, LongNamesSaveWithATemporaryNameThatFits) {
    std::string accented;
    for (int i = 0; i < 127; ++i)
        accented += "\xC3\xA9";  // é, two bytes
    const std::vector<std::string> names = {std::string(238, 'n') + ".bin", std::string(242, 'n'),
                                            std::string(251, 'n') + ".bin", std::string(255, 'n'),
                                            accented + "x"};
    for (const std::string& name : names) {
        const fs::path path = folder / name;
        for (const char* contents : {"first", "again"}) {
            SafeSave save(path.string());
            ASSERT_TRUE(save.ok()) << name.size() << " bytes";
            const fs::path temporary = save.temporaryPath();
            EXPECT_EQ(temporary.parent_path(), folder);
            EXPECT_LE(temporary.filename().string().size(), 255u);
            const std::string kept =
                temporary.filename().string().substr(0, temporary.filename().string().find(".saving-"));
            EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << "the temporary name starts as the target's";
            if (name == accented + "x") {
                EXPECT_EQ(kept.size() % 2, 0u) << "cut inside a character";
            }
            save.Write(contents, 5);
            ASSERT_TRUE(save.Commit()) << name.size() << " bytes";
            std::ifstream in(path);
            std::string read;
            in >> read;
            EXPECT_EQ(read, contents) << name.size() << " bytes";
        }
    }
    EXPECT_EQ(FilesInFolder(), 1 + names.size());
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

// Links are followed to the file they name, which is saved beside itself and
// keeps its permission bits; the links stay links.
TEST_F(SafeSaveTest, ALinkSavesTheFileItNames) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, what it names
        std::string saved;                                       // the name saved to
        std::string file;                                        // the file that it names
    };
    const std::vector<Case> cases = {
        {"a relative link", {{"link", "picture.bin"}}, "link", "picture.bin"},
        {"a link to a link",
         {{"second", (folder / "picture.bin").string()}, {"first", "second"}},
         "first",
         "picture.bin"},
        {"a link that names no file yet", {{"dangling", "fresh.bin"}}, "dangling", "fresh.bin"},
    };
    for (const Case& testCase : cases) {
        std::ofstream(target) << "old";
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        for (const auto& [name, names] : testCase.links)
            fs::create_symlink(names, folder / name);
        const fs::path path = folder / testCase.saved;
        const fs::path file = folder / testCase.file;
        const bool existed = fs::exists(file);
        {
            SafeSave save(path.string());
            ASSERT_TRUE(save.ok()) << testCase.what;
            EXPECT_EQ(fs::path(save.temporaryPath()).parent_path(), file.parent_path()) << testCase.what;
            save.Write("new", 3);
            ASSERT_TRUE(save.Commit()) << testCase.what;
        }
        for (const auto& link : testCase.links)
            EXPECT_TRUE(fs::is_symlink(folder / link.first)) << testCase.what;
        std::ifstream in(file);
        std::string contents;
        in >> contents;
        EXPECT_EQ(contents, "new") << testCase.what;
        if (existed) {
            EXPECT_EQ(fs::status(file).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
                << testCase.what;
        }
        for (const auto& link : testCase.links)
            fs::remove(folder / link.first);
        fs::remove(folder / "fresh.bin");
    }
    EXPECT_EQ(FilesInFolder(), 1u);
}

// What may not be written, or is no regular file, is refused before a byte
// is written, and stays as it was: also through a link.
TEST_F(SafeSaveTest, ReadOnlyFilesDevicesAndLoopsAreRefused) {
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink("picture.bin", folder / "to-read-only");
    fs::create_symlink("/dev/null", folder / "to-device");
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    for (const char* name : {"picture.bin", "to-read-only", "to-device", "loop-a"}) {
        SafeSave save((folder / name).string());
        EXPECT_FALSE(save.ok()) << name;
        EXPECT_FALSE(save.Write("new", 3)) << name;
        EXPECT_FALSE(save.Commit()) << name;
    }
    EXPECT_EQ(Contents(), "old");
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const char* link : {"to-read-only", "to-device", "loop-a", "loop-b"})
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(FilesInFolder(), 5u) << "no temporary file is left";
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
