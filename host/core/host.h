// The host behind the service table: the loaded plug-ins, their settings, the
// component and quantizer lists, and the window side's hooks.  One Host is
// current at a time; the plain service functions that plug-ins call reach it.
#pragma once

#include "host/core/image.h"
#include "host/core/plugin_library.h"
#include "host/core/settings_store.h"

#include <qorv/abi.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qorv::host {

struct HostConfig {
    int histogramLevels = 256;
    std::string definitionFolder;  // where kernels, pixel maps and tone curves live
    std::string settingsFolder;    // empty: settings stay in memory
};

// What a viewer may ask of the document it shows.
struct DocumentFacts {
    std::string fileName;
    int date = 0;  // yyyymmdd
    int time = 0;  // hhmmss
    long size = 0;
};

// The window side of the host.  The defaults suit a host without windows:
// progress always goes on, no colour is chosen, nothing is shown.
class HostUi {
  public:
    virtual ~HostUi() = default;
    // Answers a step with true to go on, false when the user cancelled.
    virtual bool Progress(PluginLibrary& plugin, int mode, int count, const char* caption, const char* text);
    // All but the mode zero: the preview is withdrawn.
    virtual void ImageChanged(int mode, bool colourChanged, bool alphaChanged, HostImage* colour,
                              HostImage* alpha);
    virtual bool ChooseColour(HWND owner, std::array<Sample, 3>& rgb);
    virtual bool DocumentInfo(int viewerId, DocumentFacts& facts);
    virtual void RequestViewerUpdate(PluginLibrary& plugin, int viewerId);
    // A component was stored into a colour image (HostStoreComponent): what
    // a processor worked on, when it works on one component.
    virtual void ComponentStored(int componentId, HostImage* image);
};

// Makes chosen service calls fail, for tests of every failure path.
class FaultPlan {
  public:
    // The nth call (1-based, counted from now) of any service fails.
    void FailNthCall(int nth);
    // The nth call of one service fails.
    void FailNthCallOf(int service, int nth);
    // Every call of one service fails.
    void FailAllCallsOf(int service);
    // The nth progress step answers cancel.
    void CancelNthStep(int nth);
    void Clear();

    int CallCount() const { return totalCalls_; }
    int CallCount(int service) const { return calls_[service]; }

    // Counts a call; true when it is to fail.
    bool ShouldFail(int service);
    bool ShouldCancelStep();

  private:
    int totalCalls_ = 0;
    int failTotalAt_ = 0;
    int steps_ = 0;
    int cancelStepAt_ = 0;
    std::array<int, kServiceCount> calls_{};
    std::array<int, kServiceCount> failAt_{};
    std::array<bool, kServiceCount> failAll_{};
};

// One entry of the host's component list.
struct Component {
    int id = 0;
    std::string name;
    std::array<Sample, 3> tint{};
    bool selected = false;
    PluginLibrary* colourSpace = nullptr;  // null for red, green and blue
    int number = 0;                        // 1 to 3 within its colour space
};

class Host {
  public:
    explicit Host(HostConfig config = {});
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    // Unloads every plug-in, the last loaded first.
    ~Host();

    static Host* Current();
    // The lookup function handed to dllInit.
    static GetProcFn GetProc();

    const HostConfig& config() const { return config_; }
    SettingsStore& settings() { return settings_; }
    FaultPlan& faults() { return faults_; }
    HostUi& ui() { return *ui_; }
    void SetUi(HostUi* ui);

    // Loads one library; throws std::runtime_error when it cannot.
    PluginLibrary& Load(const std::string& path);
    // Loads every Qorv_*.so of a folder in name order; returns the reasons of
    // those that failed.
    std::vector<std::string> LoadFolder(const std::string& folder);
    void Unload(PluginLibrary& plugin);
    const std::vector<std::unique_ptr<PluginLibrary>>& plugins() const { return plugins_; }
    std::vector<PluginLibrary*> PluginsOfKind(PluginKind kind) const;

    // Red, green and blue, then the components of every loaded colour space.
    const std::vector<Component>& components() const { return components_; }
    const Component* FindComponent(int id) const;
    // Colour quantizers; a quantizer's identifier is its position plus one.
    std::vector<PluginLibrary*> quantizers() const { return PluginsOfKind(PluginKind::Quantizer); }

    // Enumeration cursors of HostEnumComponents and HostEnumQuantizers.
    std::size_t& ComponentCursor(PluginLibrary& plugin) { return componentCursors_[&plugin]; }
    std::size_t& QuantizerCursor(PluginLibrary& plugin) { return quantizerCursors_[&plugin]; }

  private:
    void RebuildComponents();

    HostConfig config_;
    SettingsStore settings_;
    FaultPlan faults_;
    HostUi defaultUi_;
    HostUi* ui_ = &defaultUi_;
    std::vector<std::unique_ptr<PluginLibrary>> plugins_;
    std::vector<Component> components_;
    std::unordered_map<const PluginLibrary*, std::size_t> componentCursors_;
    std::unordered_map<const PluginLibrary*, std::size_t> quantizerCursors_;
};

}  // namespace qorv::host
