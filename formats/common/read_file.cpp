#include "formats/common/read_file.h"

#include "framework/core/export_frame.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace qorv {

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no regular file";
}

void RefuseKind(const char* path, mode_t mode) {
    std::string name(path);
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);
    PluginLastMessage().SetFailure("Only regular files are read: " + name + " is " + KindOf(mode));
}

}  // namespace

ReadFile OpenForReading(const char* path) {
    ReadFile none(nullptr, &std::fclose);
    if (path == nullptr) return none;
    // What is no regular file is not even opened: opening a pipe or a
    // device may already do something (wake a writer, rewind a tape).
    struct stat named {};
    if (::stat(path, &named) == 0 && !S_ISREG(named.st_mode)) {
        RefuseKind(path, named.st_mode);
        return none;
    }
    // Opening without waiting all the same, for a file that has become a
    // pipe since: a pipe with no writer would hold the open until one comes.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) return none;
    struct stat facts {};
    const bool known = ::fstat(descriptor, &facts) == 0;
    if (!known || !S_ISREG(facts.st_mode)) {
        if (known) RefuseKind(path, facts.st_mode);
        ::close(descriptor);
        return none;
    }
    // A regular file is read as any other, blocking.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return none;
    }
    ReadFile file(::fdopen(descriptor, "rb"), &std::fclose);
    if (file == nullptr) ::close(descriptor);
    return file;
}

}  // namespace qorv
