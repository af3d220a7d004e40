#include "framework/core/safe_save.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace qorv {

namespace {

// As many links in a row as the system itself follows before it gives up.
constexpr int kMaxLinkHops = 40;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Follows symbolic links from the path to the name that is no link (which
// need not exist yet); false for a loop or a link that cannot be read.
bool FollowLinks(std::string& path) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat facts {};
        if (::lstat(path.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) return true;
        std::vector<char> text(PATH_MAX);
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return false;
        std::string next(text.data(), static_cast<std::size_t>(length));
        // A relative link is read from the folder that holds it.
        const std::size_t slash = path.rfind('/');
        if (next.front() != '/' && slash != std::string::npos) next.insert(0, path, 0, slash + 1);
        path = std::move(next);
    }
    return false;
}

// Whether an existing file may be written.  The system decides for the user;
// a file that grants writing to no one counts as read-only also where the
// system would let the administrator write it anyway.
bool MayWrite(const std::string& path, const struct stat& facts) {
    return (facts.st_mode & kAnyWriteBit) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

constexpr char kTemporarySuffix[] = ".saving-XXXXXX";
constexpr std::size_t kSuffixBytes = sizeof(kTemporarySuffix) - 1;
// Where the folder does not say how long a name may be.
constexpr long kUsualNameMax = NAME_MAX;
constexpr std::size_t kCopyBytes = std::size_t{1} << 20;
constexpr char kSystemTemporaryFolder[] = "/tmp";

// The temporary name beside a target: the target's name, cut where the
// suffix would take it past the longest name that the folder allows (at a
// character's start), then the suffix.
std::string TemporaryPattern(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = kUsualNameMax;
    const std::size_t room = static_cast<std::size_t>(nameMax) > kSuffixBytes
                                 ? static_cast<std::size_t>(nameMax) - kSuffixBytes
                                 : 0;
    if (name.size() > room) {
        std::size_t cut = room;
        // Not inside a character of UTF-8: continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return (slash == std::string::npos ? std::string() : folder) + name + kTemporarySuffix;
}

bool WriteWhole(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

SafeSave::SafeSave(std::string target) : target_(std::move(target)) {
    // The file that a link names is saved, beside itself; only a regular
    // file that may be written, or a name that is free, is saved over.
    if (!FollowLinks(target_)) return;
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || !MayWrite(target_, existing))) return;
    // The saved file keeps the old file's permission bits.
    if (MakeTemporaryBeside(exists ? existing.st_mode & 07777 : NewFileMode())) return;
    // No file can be made beside the target: a file that is there is saved
    // in place, a new one cannot be saved at all.
    if (exists) OpenInPlace();
}

bool SafeSave::MakeTemporaryBeside(mode_t mode) {
    const std::string text = TemporaryPattern(target_);
    std::vector<char> pattern(text.begin(), text.end());
    pattern.push_back('\0');
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    temporaryPath_ = pattern.data();
    ::fchmod(fd, mode);
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        ::close(fd);
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
    return stream_ != nullptr;
}

bool SafeSave::OpenInPlace() {
    // The target is opened now, so that a save it refuses fails before a
    // byte is written, and is not cut short until Commit.
    const int target = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (target < 0) return false;
    std::error_code unknown;
    std::filesystem::path folder = std::filesystem::temp_directory_path(unknown);
    if (unknown) folder = kSystemTemporaryFolder;
    std::string pattern = (folder / "qorv-saving-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        ::close(target);
        return false;
    }
    // Nameless from the start: nothing of it is left behind, whatever ends
    // the save.
    ::unlink(pattern.c_str());
    stream_ = ::fdopen(fd, "w+b");
    if (stream_ == nullptr) {
        ::close(fd);
        ::close(target);
        return false;
    }
    inPlace_ = target;
    return true;
}

SafeSave::~SafeSave() {
    if (!committed_) Discard();
}

int SafeSave::descriptor() const {
    return stream_ != nullptr ? ::fileno(stream_) : -1;
}

bool SafeSave::Write(const void* data, std::size_t size) {
    if (!ok()) return false;
    if (size != 0 && std::fwrite(data, 1, size, stream_) != size) failed_ = true;
    return !failed_;
}

void SafeSave::ReleaseStream() {
    stream_ = nullptr;
}

bool SafeSave::Commit() {
    if (inPlace()) {
        if (failed_ || stream_ == nullptr || !CopyIntoTarget()) {
            failed_ = true;
            return false;
        }
        committed_ = true;
        return true;
    }
    if (temporaryPath_.empty() || failed_) return false;
    if (stream_ != nullptr) {
        // Every write and the close are checked; the rename then replaces
        // the old file in one step.
        bool good = std::fflush(stream_) == 0;
        good = std::fclose(stream_) == 0 && good;
        stream_ = nullptr;
        if (!good) {
            failed_ = true;
            return false;
        }
    }
    if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    committed_ = true;
    return true;
}

// Every write and the close are checked, as the temporary file's were.
bool SafeSave::CopyIntoTarget() {
    bool good = std::fflush(stream_) == 0 && std::fseek(stream_, 0, SEEK_SET) == 0;
    good = good && ::ftruncate(inPlace_, 0) == 0;
    std::vector<char> chunk(kCopyBytes);
    while (good) {
        const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), stream_);
        if (read == 0) {
            good = std::ferror(stream_) == 0;
            break;
        }
        good = WriteWhole(inPlace_, chunk.data(), read);
    }
    good = ::close(inPlace_) == 0 && good;
    inPlace_ = -1;
    std::fclose(stream_);
    stream_ = nullptr;
    return good;
}

void SafeSave::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (inPlace_ >= 0) ::close(inPlace_);
    inPlace_ = -1;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

}  // namespace qorv
