#include "framework/core/file_utilities.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace vtsys {

namespace {

constexpr char kSeparator = '/';

// '*' stands for any run of characters, '?' for any one.  A star first
// takes nothing; when the name disagrees later, only the last star takes one
// more character, since whatever an earlier star could take the last one
// can take too.  So the time is at most the product of the two lengths,
// however many stars the pattern holds, where trying every way of sharing
// the name among the stars grows exponentially with their number.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
    constexpr std::size_t kNoStar = std::string_view::npos;
    std::size_t at = 0;
    std::size_t in = 0;
    std::size_t lastStar = kNoStar;
    std::size_t takenByStar = 0;  // where in the name the last star's run ends
    while (in < name.size()) {
        if (at < pattern.size() && pattern[at] == '*') {
            lastStar = at++;
            takenByStar = in;
        } else if (at < pattern.size() && (pattern[at] == '?' || pattern[at] == name[in])) {
            ++at;
            ++in;
        } else if (lastStar != kNoStar) {
            at = lastStar + 1;
            in = ++takenByStar;
        } else {
            return false;
        }
    }
    while (at < pattern.size() && pattern[at] == '*')
        ++at;
    return at == pattern.size();
}

std::string Trimmed(const std::string& text) {
    const char* const kTrimmed = "\r\n ";
    const std::size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kTrimmed) - first + 1);
}

}  // namespace

FileSpec::FileSpec(const char* path) {
    const std::string text = path != nullptr ? path : "";
    const std::size_t lastSeparator = text.rfind(kSeparator);
    const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    folder_ = text.substr(0, nameStart);
    const std::string fileName = text.substr(nameStart);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        name_ = fileName;
    } else {
        name_ = fileName.substr(0, dot);
        extension_ = fileName.substr(dot);
    }
}

void FileSpec::SetFolder(const std::string& folder) {
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != kSeparator) folder_ += kSeparator;
}

void FileSpec::SetExtension(const std::string& extension) {
    extension_ = extension.empty() || extension.front() == '.' ? extension : "." + extension;
}

bool FileSpec::DeleteFile(std::string* error) const {
    if (std::remove(Path().c_str()) == 0) {
        if (error != nullptr) error->clear();
        return true;
    }
    if (error != nullptr) *error = std::strerror(errno);
    return false;
}

FileFind::FileFind(const std::string& pattern, unsigned /*attributeMask: only regular files are found*/) {
    const FileSpec spec(pattern);
    folder_ = spec.GetFolder().empty() ? "." : spec.GetFolder();
    namePattern_ = spec.GetName() + spec.GetExtension();
}

bool FileFind::FindFirst() {
    Close();
    std::error_code error;
    iterator_ = std::filesystem::directory_iterator(folder_, error);
    if (error) return false;
    open_ = true;
    return Advance();
}

bool FileFind::FindNext() {
    return open_ && (++iterator_, Advance());
}

bool FileFind::Advance() {
    for (; iterator_ != std::filesystem::directory_iterator(); ++iterator_) {
        std::error_code error;
        if (!iterator_->is_regular_file(error)) continue;
        std::string name = iterator_->path().filename().string();
        if (MatchesPattern(namePattern_, name)) {
            current_ = std::move(name);
            return true;
        }
    }
    Close();
    return false;
}

void FileFind::Close() {
    iterator_ = std::filesystem::directory_iterator();
    current_.clear();
    open_ = false;
}

const char* FileFind::CurrentName() const {
    return open_ ? current_.c_str() : nullptr;
}

void ListFilesByExtension(const char* folder, const char* extension, std::vector<std::string>& names) {
    names.clear();
    FileSpec pattern;
    pattern.SetFolder(folder != nullptr ? folder : "");
    pattern.SetName("*");
    pattern.SetExtension(extension != nullptr ? extension : "");
    FileFind finder(pattern.Path(), 0x8A1);
    // Every entry ends with the extension the pattern asked for; what comes
    // before it is the name that opens the entry again, also when it is
    // empty (a file ".krn") or itself ends like an extension (".krn.krn").
    const std::size_t extensionLength = pattern.GetExtension().size();
    for (bool found = finder.FindFirst(); found; found = finder.FindNext()) {
        const std::string entry = finder.CurrentName();
        names.push_back(entry.substr(0, entry.size() - extensionLength));
    }
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool IsValidDefinitionName(const std::string& name) {
    return !name.empty() && name.find(kSeparator) == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != "..";
}

std::string DefinitionPath(const std::string& folder, const std::string& name, const std::string& extension) {
    FileSpec path;
    path.SetFolder(folder);
    path.SetName(name);
    path.SetExtension(extension);
    return path.Path();
}

std::string TextForDisplay(const std::string& text) {
    // A line that already ends in CR LF keeps it, so a file written with
    // either line end reads alike.
    std::string display;
    for (char c : Trimmed(text)) {
        if (c == '\n' && (display.empty() || display.back() != '\r')) display += '\r';
        display += c;
    }
    return display;
}

std::string TextForStorage(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    std::string stored;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') continue;
        stored += trimmed[i];
    }
    return stored;
}

}  // namespace vtsys
