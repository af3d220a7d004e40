#include "framework/core/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qorv {

namespace {
// The mode a new file would get: the existing file's, or 0666 less the umask.
mode_t TargetMode(const std::string& target) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
}  // namespace

SafeSave::SafeSave(std::string target) : target_(std::move(target)) {
    // Only a file, or a link that the rename replaces, is saved over: a
    // device, a pipe or a folder of that name is left alone.
    struct stat existing {};
    if (::lstat(target_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        return;
    std::vector<char> pattern(target_.begin(), target_.end());
    const char suffix[] = ".saving-XXXXXX";
    pattern.insert(pattern.end(), suffix, suffix + sizeof(suffix));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    temporaryPath_ = pattern.data();
    ::fchmod(fd, TargetMode(target_));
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
