// The file layer that the definition files (kernels, pixel maps, tone
// curves) share: a path split into its parts, a finder over a pattern, the
// listing of one kind of definition file, and the line-end conversions of
// program texts between files and edit controls.
//
// A path keeps its parts apart once they are set, so that a name holding a
// dot ("blur 1.5") stays a name and never turns into an extension.  Folders
// are separated by '/'; there are no drives here, so a colon is an ordinary
// character.  Paths are not cut to any length.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vtsys {

class FileSpec {
  public:
    FileSpec() = default;
    // Splits a path: the folder up to its last '/', then the name, then the
    // extension from the name's last dot (a leading dot starts no extension).
    explicit FileSpec(const char* path);
    explicit FileSpec(const std::string& path) : FileSpec(path.c_str()) {}

    // Always empty: this platform has no drives.
    std::string GetDrive() const { return {}; }
    std::string GetFolder() const { return folder_; }
    std::string GetName() const { return name_; }
    std::string GetExtension() const { return extension_; }

    void SetDrive(const std::string&) {}
    // A non-empty folder ends with a separator.
    void SetFolder(const std::string& folder);
    void SetName(const std::string& name) { name_ = name; }
    // "krn" and ".krn" alike; empty removes the extension.
    void SetExtension(const std::string& extension);

    std::string Path() const { return folder_ + name_ + extension_; }

    // Deletes the file; on failure error receives the system's message.
    bool DeleteFile(std::string* error = nullptr) const;

  private:
    std::string folder_;
    std::string name_;
    std::string extension_;
};

// Walks the regular files that match a pattern "folder/name-pattern", where
// the name pattern may hold '*' and '?'; matching one name takes at most
// time in proportion to the pattern's length times the name's, whatever the
// number of stars.
class FileFind {
  public:
    explicit FileFind(const std::string& pattern, unsigned attributeMask = 0);

    bool FindFirst();
    bool FindNext();
    void Close();
    // The current entry's file name without folder; null when no search is
    // open.
    const char* CurrentName() const;

  private:
    bool Advance();

    std::string folder_;
    std::string namePattern_;
    std::filesystem::directory_iterator iterator_;
    std::string current_;
    bool open_ = false;
};

// The bare names (no folder, no extension) of a folder's files with the
// given extension, in the order the file system gives them: each one gives
// back its file through DefinitionPath.  A file named by the extension
// alone has the empty name.
void ListFilesByExtension(const char* folder, const char* extension, std::vector<std::string>& names);

// Whether the path names a regular file (a link to one counts): the exact
// file, with no character of its name taken as a pattern.
bool IsRegularFile(const std::string& path);

// Whether a definition may be saved under this name: not empty, and without
// a path separator, so that it names a file inside the definition folder.
bool IsValidDefinitionName(const std::string& name);

// The path of a definition: folder/name.extension.
std::string DefinitionPath(const std::string& folder, const std::string& name, const std::string& extension);

// Program texts: stored with LF line ends and shown with CR LF, both without
// leading and trailing line ends and blanks.
std::string TextForDisplay(const std::string& text);
std::string TextForStorage(const std::string& text);

}  // namespace vtsys
