#include "host/core/plugin_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <unordered_set>

namespace qorv::host {

namespace {
std::unordered_set<const PluginLibrary*>& Loaded() {
    static std::unordered_set<const PluginLibrary*> libraries;
    return libraries;
}
}  // namespace

PluginLibrary::PluginLibrary(const std::string& path, GetProcFn getProc)
    : path_(path), fileName_(std::filesystem::path(path).stem().string()) {
    // RTLD_LOCAL keeps each library's statics to itself.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(::dlerror());
    auto init = Export<DllInitFn>("dllInit");
    if (init == nullptr || Symbol("dllDeinit") == nullptr || Symbol("dllGetLastMessage") == nullptr) {
        ::dlclose(handle_);
        throw std::runtime_error("not a plug-in: the common exports are missing");
    }
    Loaded().insert(this);
    char name[kTextSize] = {};
    int initOut1 = 0, initOut2 = 0, kind = 0, aboutPage = 0, initOut5 = 0, initOut6 = 0;
    if (init(cookie(), getProc, name, &initOut1, &initOut2, &kind, &aboutPage, &initOut5, &initOut6) == 0 ||
        kind < 0 || kind > static_cast<int>(PluginKind::Processor)) {
        const std::string reason = LastMessage();
        Loaded().erase(this);
        ::dlclose(handle_);
        throw std::runtime_error(reason.empty() ? "the plug-in failed to start" : reason);
    }
    name[kTextSize - 1] = '\0';
    displayName_ = name;
    kind_ = static_cast<PluginKind>(kind);
    aboutPageId_ = aboutPage;
    ReadKindInfo();
}

PluginLibrary::~PluginLibrary() {
    while (!keptDialogs_.empty())
        FinishKeptDialog(keptDialogs_.back());
    while (!viewerInstances_.empty())
        DestroyViewerInstance(*viewerInstances_.begin());
    if (auto deinit = Export<DllDeinitFn>("dllDeinit")) deinit();
    Loaded().erase(this);
    ::dlclose(handle_);
}

PluginLibrary* PluginLibrary::FromCookie(HostCookie cookie) {
    auto* library = static_cast<PluginLibrary*>(cookie);
    return Loaded().count(library) != 0 ? library : nullptr;
}

void* PluginLibrary::Symbol(const char* name) const {
    return ::dlsym(handle_, name);
}

std::string PluginLibrary::LastMessage() const {
    int severity = 0;
    char text[kTextSize] = {};
    auto get = Export<DllGetLastMessageFn>("dllGetLastMessage");
    if (get == nullptr || get(&severity, text) == 0) return {};
    text[kTextSize - 1] = '\0';
    return text;
}

void PluginLibrary::NoteKeptDialog(void* dialog) {
    if (dialog != nullptr) keptDialogs_.push_back(dialog);
}

int PluginLibrary::FinishKeptDialog(void* dialog) {
    std::erase(keptDialogs_, dialog);
    auto next = Export<DllImageProcessNextFn>("dllImageProcessNext");
    if (next == nullptr) return -1;
    return next(1, dialog, 0, 0, nullptr, nullptr, 0, 0, nullptr, nullptr);
}

bool PluginLibrary::CreateViewerInstance(HWND hostWindow, int instanceId) {
    auto create = Export<DllCreateViewerInstanceFn>("dllCreateViewerInstance");
    if (create == nullptr || viewerInstances_.count(instanceId) != 0 || create(hostWindow, instanceId) == 0)
        return false;
    viewerInstances_.insert(instanceId);
    return true;
}

void PluginLibrary::DestroyViewerInstance(int instanceId) {
    if (viewerInstances_.erase(instanceId) == 0) return;
    if (auto destroy = Export<DllDestroyViewerInstanceFn>("dllDestroyViewerInstance")) destroy(instanceId);
}

std::string PluginLibrary::Resource(ResourceType type, int id) const {
    auto find = Export<FindResourceFn>("qorvFindResource");
    std::size_t size = 0;
    const void* data = find != nullptr ? find(type, id, &size) : nullptr;
    return data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string();
}

void PluginLibrary::ReadKindInfo() {
    switch (kind_) {
        case PluginKind::Processor:
            if (auto info = Export<DllImageProcessorInfoFn>("dllImageProcessorInfo")) {
                auto& flags = processor_.flags;
                info(&processor_.iconGroupId, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4],
                     &flags[5], &flags[6]);
            }
            break;
        case PluginKind::FileFormat:
            if (auto info = Export<DllFileFormatInfoFn>("dllFileFormatInfo")) {
                char extension[kTextSize] = {};
                char list[kTextSize] = {};
                auto& flags = format_.flags;
                info(format_.formatId.data(), extension, list, &format_.iconGroupId, &flags[0], &flags[1],
                     &flags[2], &flags[3], &flags[4], &flags[5], &flags[6], &flags[7]);
                extension[kTextSize - 1] = list[kTextSize - 1] = '\0';
                format_.defaultExtension = extension;
                format_.extensionList = list;
            }
            break;
        case PluginKind::Viewer:
            if (auto info = Export<DllViewerInfoFn>("dllViewerInfo")) {
                int kind = 0;
                info(&viewer_.iconGroupId1, &viewer_.iconGroupId2, &kind);
                viewer_.outputKind = static_cast<ViewerOutputKind>(kind);
            }
            break;
        case PluginKind::ColourSpace:
            if (auto info = Export<DllColorSpaceInfoFn>("dllColorSpaceInfo")) {
                char names[3][kTextSize] = {};
                auto& tints = colourSpace_.tints;
                info(names[0], names[1], names[2], tints[0].data(), tints[1].data(), tints[2].data());
                for (int component = 0; component < 3; ++component) {
                    names[component][kTextSize - 1] = '\0';
                    colourSpace_.names[component] = names[component];
                }
            }
            break;
        case PluginKind::Quantizer:
            break;
    }
}

}  // namespace qorv::host
