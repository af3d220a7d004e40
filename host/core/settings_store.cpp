#include "host/core/settings_store.h"

#include "framework/core/safe_save.h"

#include <filesystem>
#include <fstream>

namespace qorv::host {

namespace {

// One setting per line as key=value; backslash, newline and, in keys, '='
// are escaped so that any text reads back as written.
std::string Escape(const std::string& text, bool key) {
    std::string out;
    for (char c : text) {
        if (c == '\\' || (key && c == '=')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The position of the first '=' that is not escaped.
std::size_t Separator(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;
        } else if (line[i] == '=') {
            return i;
        }
    }
    return std::string::npos;
}

}  // namespace

void SettingsStore::SetFolder(std::string folder) {
    folder_ = std::move(folder);
    sections_.clear();
}

SettingsStore::Section& SettingsStore::Load(const std::string& plugin) {
    auto found = sections_.find(plugin);
    if (found != sections_.end()) return found->second;
    Section& section = sections_[plugin];
    if (folder_.empty()) return section;
    std::ifstream file(std::filesystem::path(folder_) / (plugin + ".conf"));
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t separator = Separator(line);
        if (separator != std::string::npos)
            section[Unescape(line.substr(0, separator))] = Unescape(line.substr(separator + 1));
    }
    return section;
}

std::optional<std::string> SettingsStore::Read(const std::string& plugin, const std::string& key) {
    const Section& section = Load(plugin);
    auto found = section.find(key);
    if (found == section.end()) return std::nullopt;
    return found->second;
}

bool SettingsStore::Write(const std::string& plugin, const std::string& key, const std::string& value) {
    Section& section = Load(plugin);
    section[key] = value;
    return folder_.empty() || Save(plugin, section);
}

bool SettingsStore::Save(const std::string& plugin, const Section& section) const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    SafeSave file((std::filesystem::path(folder_) / (plugin + ".conf")).string());
    for (const auto& [key, value] : section) {
        const std::string line = Escape(key, true) + '=' + Escape(value, false) + '\n';
        file.Write(line.data(), line.size());
    }
    return file.Commit();
}

}  // namespace qorv::host
