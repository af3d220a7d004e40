// Saves in each format onto places that refuse them: a folder that is
// missing or is a file, a device reached through a link, a read-only file, a
// file system that runs out of room, and a save killed while it writes; and
// through a link onto the file that it names.
// Whatever happens, the old file stays as it was.
#include "host/core/document.h"
#include "host/core/format_document.h"
#include "tests/fault_sweep/operation_rows.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <random>
#include <thread>

namespace qorv::fault_sweep {
namespace {

namespace fs = std::filesystem;
using host::Plane;
using host::PlaneKind;

struct Format {
    const char* library;
    const char* extension;
};

void PrintTo(const Format& format, std::ostream* out) {
    *out << format.library;
}

const Bytes kOld = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};
// Larger than the file size limit of the full-disk case once written.
constexpr int kFullDiskSide = 64;
constexpr rlim_t kFullDiskLimit = 1000;
// Large enough that writing it takes a while to catch.
constexpr int kKilledSaveSide = 2048;
constexpr int kKillAttempts = 5;
constexpr int kChildNiceness = 19;
constexpr int kPollMicroseconds = 200;
constexpr uid_t kNobody = 65534;

std::unique_ptr<Plane> RandomColour(int width, int height, unsigned seed) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * width; ++x)
            plane->Row<Sample>(y)[x] = static_cast<Sample>(random());
    return plane;
}

class SavePlacesTest : public ::testing::TestWithParam<Format> {
  protected:
    SavePlacesTest() : folder_(ScratchFolder() + "/" + GetParam().library + "-places") {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~SavePlacesTest() override { fs::remove_all(folder_); }

    std::string PathOf(const std::string& name) const {
        return folder_ + "/" + name + "." + GetParam().extension;
    }
    int Save(const std::string& path, Plane& colour) {
        host::FormatDocument document(Plugin(GetParam().library), nullptr, true);
        const int result = PutColourImage(document, colour);
        return result == 1 ? document.Save(path) : result;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string folder_;
    std::unique_ptr<Plane> small_ = RandomColour(5, 4, 1);
};

TEST_P(SavePlacesTest, AFolderThatIsMissingOrIsAFileRefusesTheSave) {
    EXPECT_NE(Save(folder_ + "/missing/picture", *small_), 1);
    EXPECT_FALSE(fs::exists(folder_ + "/missing"));
    const std::string notAFolder = PathOf("file");
    WriteFile(notAFolder, kOld);
    EXPECT_NE(Save(notAFolder + "/picture", *small_), 1);
    EXPECT_EQ(ReadFile(notAFolder), kOld);
    EXPECT_EQ(Entries().size(), 1u) << "nothing is left beside the file";
}

// A link is followed: the file that it names is saved, the link stays, and
// the file keeps its permission bits.  A link to a device, and a file that
// may not be written, refuse the save and stay as they were.
TEST_P(SavePlacesTest, ALinkSavesItsFileAndWhatMayNotBeWrittenIsLeftAlone) {
    const std::string reference = PathOf("reference");
    ASSERT_EQ(Save(reference, *small_), 1);
    const std::string file = PathOf("file");
    WriteFile(file, kOld);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string link = PathOf("link");
    fs::create_symlink(fs::path(file).filename(), link);
    ASSERT_EQ(Save(link, *small_), 1) << Plugin(GetParam().library).LastMessage();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(file), ReadFile(reference));
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    struct stat device {};
    ASSERT_EQ(::stat("/dev/full", &device), 0);
    ASSERT_TRUE(S_ISCHR(device.st_mode));
    const std::string toDevice = PathOf("device");
    fs::create_symlink("/dev/full", toDevice);
    const std::string readOnly = PathOf("read-only");
    WriteFile(readOnly, kOld);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    for (const std::string& refused : {toDevice, readOnly})
        EXPECT_NE(Save(refused, *small_), 1) << refused;
    EXPECT_TRUE(fs::is_symlink(toDevice));
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_rdev == device.st_rdev) << "/dev/full was replaced";
    EXPECT_EQ(ReadFile(readOnly), kOld);
    EXPECT_EQ(Entries().size(), 5u) << "nothing is left beside the files";
}

TEST_P(SavePlacesTest, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
    const std::string target = PathOf("old");
    WriteFile(target, kOld);
    auto large = RandomColour(kFullDiskSide, kFullDiskSide, 2);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = kFullDiskLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = Save(target, *large);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(result, 1);
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(Entries().size(), 1u) << "no temporary file is left";
}

// A child process saves a large image and is killed while it writes: the
// old file is as it was, and the temporary file left behind stands in the
// way of no later save.
TEST_P(SavePlacesTest, ASaveKilledWhileItWritesLeavesTheOldFile) {
    const std::string target = PathOf("old");
    auto large = RandomColour(kKilledSaveSide, kKilledSaveSide, 3);
    // The child goes on at the lowest priority and is killed as soon as its
    // temporary file holds some bytes; a loaded machine may let it finish
    // first, and then it is tried again.
    bool caught = false;
    int status = 0;
    for (int attempt = 0; attempt < kKillAttempts && !caught; ++attempt) {
        WriteFile(target, kOld);
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().string() != target) fs::remove(entry.path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            [[maybe_unused]] const int niceness = ::nice(kChildNiceness);
            const int result = Save(target, *large);
            ::_exit(result == 1 ? 0 : 1);
        }
        for (;;) {
            for (const auto& entry : fs::directory_iterator(folder_)) {
                std::error_code ignored;
                if (entry.path().string() != target && fs::file_size(entry.path(), ignored) > 0)
                    caught = true;
            }
            if (caught || ::waitpid(child, &status, WNOHANG) == child) break;
            std::this_thread::sleep_for(std::chrono::microseconds(kPollMicroseconds));
        }
        if (caught) {
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
    }
    ASSERT_TRUE(caught) << "the save ended before it could be killed, " << kKillAttempts << " times";
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFile(target), kOld);
    const std::vector<std::string> left = Entries();
    EXPECT_EQ(left.size(), 2u) << "the killed save's temporary file stays";
    ASSERT_EQ(Save(target, *small_), 1) << Plugin(GetParam().library).LastMessage();
    EXPECT_NE(ReadFile(target), kOld);
    EXPECT_EQ(Entries(), left) << "a later save goes through whatever was left";
}

// Names up to the longest that a folder allows save, and save again over
// themselves: the temporary file beside them takes a name that fits.
TEST_P(SavePlacesTest, TheLongestNamesSave) {
    const std::string extension = std::string(".") + GetParam().extension;
    std::vector<std::string> names;
    for (std::size_t length : {242u, 250u, 255u})
        names.push_back(std::string(length - extension.size(), 'n') + extension);
    for (const std::string& name : names) {
        const std::string path = folder_ + "/" + name;
        ASSERT_EQ(Save(path, *small_), 1)
            << name.size() << " bytes: " << Plugin(GetParam().library).LastMessage();
        const Bytes first = ReadFile(path);
        ASSERT_EQ(Save(path, *small_), 1) << name.size() << " bytes, again";
        EXPECT_EQ(ReadFile(path), first) << name.size() << " bytes";
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(), names) << "nothing is left beside them";
}

// A file that may be written, in a folder that may not, is saved in place:
// the same file, with its permission bits.  A child process saves it, as a
// user whom the folder's permission bits bind (the administrator's are no
// hindrance), and QorvStudio's road does the same for the native format.
TEST_P(SavePlacesTest, AFileInAFolderThatMayNotBeWrittenIsSavedInPlace) {
    const std::string reference =
        ScratchFolder() + "/" + GetParam().library + "-reference." + GetParam().extension;
    ASSERT_EQ(Save(reference, *small_), 1);
    const std::string target = PathOf("old");
    WriteFile(target, kOld);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const bool native = std::string(GetParam().library) == "Qorv_QRV";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
        if (Save(target, *small_) != 1) ::_exit(3);
        if (native) {
            try {
                const auto document = host::Document::Load(Plugin(GetParam().library), reference);
                if (document->Save(Plugin(GetParam().library), target, nullptr) != host::Outcome::Done)
                    ::_exit(4);
            } catch (const std::exception&) {
                ::_exit(5);
            }
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(folder_, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(target), ReadFile(reference));
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Entries().size(), 1u) << "nothing is left beside it";
    fs::remove(reference);
}

INSTANTIATE_TEST_SUITE_P(Formats, SavePlacesTest,
                         ::testing::Values(Format{"Qorv_QRV", "qrv"}, Format{"Qorv_BMP", "bmp"},
                                           Format{"Qorv_GIF", "gif"}),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.library).substr(5);
                         });

}  // namespace
}  // namespace qorv::fault_sweep
