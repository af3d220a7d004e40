// SafeSave: writes a file so that a failed or cancelled save leaves the old
// file as it was.  The data goes to a temporary file beside the target; only
// Commit, after every write and the close succeeded, renames it into place.
// A symbolic link is followed to the file it names, which is what gets
// replaced, with its permission bits; a target that may not be written, or
// that is no regular file, is refused and left alone.
//
// Where no file can be made beside the target (a folder that may not be
// written) an existing file that may be written is saved in place: the data
// goes to a temporary file in the system's temporary folder, and Commit
// copies it over the target's old content.  Only a failure of that copy
// can then leave the target damaged.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdio>
#include <string>

namespace qorv {

class SafeSave {
  public:
    explicit SafeSave(std::string target);
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;
    ~SafeSave();  // removes the temporary file unless committed

    // False when the target was refused, the temporary file could not be
    // made, or a write failed.
    bool ok() const { return stream_ != nullptr && !failed_; }
    // Whether the target is rewritten in place at Commit, for want of room
    // for a temporary file beside it.
    bool inPlace() const { return inPlace_ >= 0; }
    // The open temporary file, for writers that want a stream or a descriptor.
    std::FILE* stream() const { return stream_; }
    int descriptor() const;
    const std::string& temporaryPath() const { return temporaryPath_; }

    bool Write(const void* data, std::size_t size);
    // Marks the save as failed, for writers that detect an error themselves.
    void Fail() { failed_ = true; }
    // Flushes, closes and renames over the target; false leaves the target
    // untouched.
    bool Commit();
    // For writers that close the descriptor themselves (a library that owns
    // the file once opened): forget the stream without closing it.  A save
    // in place cannot then be committed.
    void ReleaseStream();

  private:
    bool MakeTemporaryBeside(mode_t mode);
    bool OpenInPlace();
    bool CopyIntoTarget();
    void Discard();

    std::string target_;  // the file that the path names, links followed
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
    int inPlace_ = -1;  // the target, open for writing, when saved in place
    bool failed_ = false;
    bool committed_ = false;
};

}  // namespace qorv
