// One plug-in library as the host holds it: opened with dlopen, initialised
// with the service table, and described by what dllInit and its kind's info
// export reported.  The host names no plug-in: everything it shows of one
// comes from here.
#pragma once

#include <qorv/abi.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qorv::host {

struct ProcessorInfo {
    int iconGroupId = 0;
    std::array<int, 7> flags{};
};

struct FormatInfo {
    std::array<std::uint8_t, 16> formatId{};
    std::string defaultExtension;
    std::string extensionList;  // "BMP;DIB"
    int iconGroupId = 0;
    std::array<int, 8> flags{};
};

struct ViewerInfo {
    int iconGroupId1 = 0;
    int iconGroupId2 = 0;
    ViewerOutputKind outputKind = ViewerOutputKind::Image;
};

struct ColourSpaceInfo {
    std::array<std::string, 3> names;
    std::array<std::array<Sample, 3>, 3> tints{};
};

class PluginLibrary {
  public:
    // Opens and initialises the library; throws std::runtime_error with the
    // reason when it cannot be loaded or dllInit fails.
    PluginLibrary(const std::string& path, GetProcFn getProc);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    // Calls dllDeinit and closes the library.
    ~PluginLibrary();

    const std::string& path() const { return path_; }
    // The file name without folder and extension: "Qorv_HSV".
    const std::string& fileName() const { return fileName_; }
    const std::string& displayName() const { return displayName_; }
    PluginKind kind() const { return kind_; }
    int aboutPageId() const { return aboutPageId_; }
    HostCookie cookie() { return this; }
    static PluginLibrary* FromCookie(HostCookie cookie);

    const ProcessorInfo& processorInfo() const { return processor_; }
    const FormatInfo& formatInfo() const { return format_; }
    const ViewerInfo& viewerInfo() const { return viewer_; }
    const ColourSpaceInfo& colourSpaceInfo() const { return colourSpace_; }

    // An export by name, or null.
    void* Symbol(const char* name) const;
    template <class Fn>
    Fn Export(const char* name) const {
        return reinterpret_cast<Fn>(Symbol(name));
    }

    // The plug-in's last message: severity 2 and its text, or an empty text.
    std::string LastMessage() const;

    // What the host holds of the plug-in between calls: the dialogs that a
    // processor kept for dllImageProcessNext, and a viewer's instances.
    // Whatever is still held when the library goes is finished or destroyed
    // before dllDeinit, which releases neither.
    void NoteKeptDialog(void* dialog);
    // dllImageProcessNext with the finish flag; its result (1, or -1).
    int FinishKeptDialog(void* dialog);
    std::size_t keptDialogCount() const { return keptDialogs_.size(); }
    // dllCreateViewerInstance; false when it failed (nothing is then held).
    bool CreateViewerInstance(HWND hostWindow, int instanceId);
    void DestroyViewerInstance(int instanceId);
    const std::set<int>& viewerInstances() const { return viewerInstances_; }
    // A resource compiled into the library, empty when absent.
    std::string Resource(ResourceType type, int id) const;

  private:
    void ReadKindInfo();

    std::string path_;
    std::string fileName_;
    std::string displayName_;
    PluginKind kind_ = PluginKind::Processor;
    int aboutPageId_ = 0;
    void* handle_ = nullptr;
    ProcessorInfo processor_;
    FormatInfo format_;
    ViewerInfo viewer_;
    ColourSpaceInfo colourSpace_;
    std::vector<void*> keptDialogs_;
    std::set<int> viewerInstances_;
};

}  // namespace qorv::host
