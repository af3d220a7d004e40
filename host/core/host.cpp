#include "host/core/host.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace qorv::host {

namespace {
Host*& CurrentSlot() {
    static Host* current = nullptr;
    return current;
}
constexpr Sample kFull = 0xFFFFFFFFu;
}  // namespace

bool HostUi::Progress(PluginLibrary&, int, int, const char*, const char*) {
    return true;
}
void HostUi::ImageChanged(int, bool, bool, HostImage*, HostImage*) {}
bool HostUi::ChooseColour(HWND, std::array<Sample, 3>&) {
    return false;
}
bool HostUi::DocumentInfo(int, DocumentFacts&) {
    return false;
}
void HostUi::RequestViewerUpdate(PluginLibrary&, int) {}
void HostUi::ComponentStored(int, HostImage*) {}

void FaultPlan::FailNthCall(int nth) {
    failTotalAt_ = nth > 0 ? totalCalls_ + nth : 0;
}
void FaultPlan::FailNthCallOf(int service, int nth) {
    failAt_[service] = nth > 0 ? calls_[service] + nth : 0;
}
void FaultPlan::FailAllCallsOf(int service) {
    failAll_[service] = true;
}
void FaultPlan::CancelNthStep(int nth) {
    cancelStepAt_ = nth > 0 ? steps_ + nth : 0;
}

void FaultPlan::Clear() {
    failTotalAt_ = cancelStepAt_ = 0;
    failAt_.fill(0);
    failAll_.fill(false);
}

bool FaultPlan::ShouldFail(int service) {
    ++totalCalls_;
    ++calls_[service];
    // Giving back a row or a wrapper never fails: a plug-in could do nothing
    // about it, and a fault there would only leak.
    if (service == kHostUnlockRow || service == kHostReleaseWrapper) return false;
    return failAll_[service] || totalCalls_ == failTotalAt_ || calls_[service] == failAt_[service];
}

bool FaultPlan::ShouldCancelStep() {
    return ++steps_ == cancelStepAt_;
}

Host::Host(HostConfig config) : config_(std::move(config)) {
    if (CurrentSlot() != nullptr) throw std::logic_error("only one host can be current");
    settings_.SetFolder(config_.settingsFolder);
    CurrentSlot() = this;
    RebuildComponents();
}

Host::~Host() {
    while (!plugins_.empty())
        plugins_.pop_back();
    CurrentSlot() = nullptr;
}

Host* Host::Current() {
    return CurrentSlot();
}

void Host::SetUi(HostUi* ui) {
    ui_ = ui != nullptr ? ui : &defaultUi_;
}

PluginLibrary& Host::Load(const std::string& path) {
    plugins_.push_back(std::make_unique<PluginLibrary>(path, GetProc()));
    RebuildComponents();
    return *plugins_.back();
}

std::vector<std::string> Host::LoadFolder(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.starts_with("Qorv_") && entry.path().extension() == ".so")
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> failures;
    for (const std::string& path : paths) {
        try {
            Load(path);
        } catch (const std::exception& failure) {
            failures.push_back(path + ": " + failure.what());
        }
    }
    if (error) failures.push_back(folder + ": " + error.message());
    return failures;
}

void Host::Unload(PluginLibrary& plugin) {
    componentCursors_.erase(&plugin);
    quantizerCursors_.erase(&plugin);
    std::erase_if(plugins_, [&](const auto& loaded) { return loaded.get() == &plugin; });
    RebuildComponents();
}

std::vector<PluginLibrary*> Host::PluginsOfKind(PluginKind kind) const {
    std::vector<PluginLibrary*> found;
    for (const auto& plugin : plugins_)
        if (plugin->kind() == kind) found.push_back(plugin.get());
    return found;
}

const Component* Host::FindComponent(int id) const {
    for (const Component& component : components_)
        if (component.id == id) return &component;
    return nullptr;
}

void Host::RebuildComponents() {
    components_ = {
        {kComponentRed, "Red", {kFull, 0, 0}, true, nullptr, 0},
        {kComponentGreen, "Green", {0, kFull, 0}, false, nullptr, 0},
        {kComponentBlue, "Blue", {0, 0, kFull}, false, nullptr, 0},
    };
    int nextId = 1;
    for (PluginLibrary* space : PluginsOfKind(PluginKind::ColourSpace)) {
        const ColourSpaceInfo& info = space->colourSpaceInfo();
        for (int number = 1; number <= 3; ++number)
            components_.push_back(
                {nextId++, info.names[number - 1], info.tints[number - 1], false, space, number});
    }
}

}  // namespace qorv::host
