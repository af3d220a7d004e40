// The settings that the host keeps for each plug-in: text values under keys,
// in memory, and in one file per plug-in when a folder is given.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace qorv::host {

class SettingsStore {
  public:
    // An empty folder keeps the settings in memory only.
    void SetFolder(std::string folder);

    std::optional<std::string> Read(const std::string& plugin, const std::string& key);
    bool Write(const std::string& plugin, const std::string& key, const std::string& value);

  private:
    using Section = std::map<std::string, std::string>;
    Section& Load(const std::string& plugin);
    bool Save(const std::string& plugin, const Section& section) const;

    std::string folder_;
    std::map<std::string, Section> sections_;
};

}  // namespace qorv::host
