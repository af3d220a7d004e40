#include "framework/core/safe_save.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

SafeSave::SafeSave(std::string target) : target_(std::move(target)) {
    // The file that a link names is saved, beside itself; only a regular
    // file that may be written, or a name that is free, is saved over.
    if (!FollowLinks(target_)) return;
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || !MayWrite(target_, existing))) return;
    std::vector<char> pattern(target_.begin(), target_.end());
    const char suffix[] = ".saving-XXXXXX";
    pattern.insert(pattern.end(), suffix, suffix + sizeof(suffix));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    temporaryPath_ = pattern.data();
    // The saved file keeps the old file's permission bits.
    ::fchmod(fd, exists ? existing.st_mode & 07777 : NewFileMode());
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        ::close(fd);
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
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

void SafeSave::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

}  // namespace qorv
