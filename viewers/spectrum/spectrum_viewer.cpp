// The spectrum viewer: its identity, and its instances, whose settings live
// in the one settings window that they share.
#include "framework/core/host_services.h"
#include "viewers/common/viewer_frame.h"
#include "viewers/spectrum/fft_settings_dialog.h"
#include "viewers/spectrum/resource.h"
#include "viewers/spectrum/spectrum_update.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace qorv {

using namespace spectrum_ids;

namespace {

// The shared settings window: null until the first instance is created and
// again once the last instance is gone.  The host's window, when it is the
// parent, may take the window with it; the guarded pointer then reads null.
QPointer<CFftSettingsDialog>& SettingsWindow() {
    static QPointer<CFftSettingsDialog> window;
    return window;
}

// Windows need the host's application object; without one, instances work
// with the default settings.
bool CanCreateWindows() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void CreateFftSettingsDialog(HWND hostWindow) {
    auto window = std::make_unique<CFftSettingsDialog>(hostWindow);
    SettingsWindow() = window.release();  // owned by the parent, or by us until destroyed
}

void DestroyFftSettingsDialog() {
    std::unique_ptr<CFftSettingsDialog> window(SettingsWindow().data());
    SettingsWindow() = nullptr;
}

}  // namespace

const ViewerDescriptors& ViewerDescriptorHook() {
    static const ViewerDescriptors descriptors{
        {"FFT Viewer", PluginKind::Viewer, 1, kAboutPage, 0, kViewerServiceList},
        kViewerIcon1,
        kViewerIcon2,
        ViewerOutputKind::Image};
    return descriptors;
}

void LifecycleHook(bool starting) {
    if (!starting && SettingsWindow() != nullptr) DestroyFftSettingsDialog();
}

int CreateViewerInstance(HWND hostWindow, int instanceId) {
    if (SettingsWindow() == nullptr) {
        if (!CanCreateWindows()) return 1;
        CreateFftSettingsDialog(hostWindow);
    }
    SettingsWindow()->AddInstance(instanceId);
    return 1;
}

// The window and the other instances' settings stay while any instance is
// left; the window goes with the last one.
int DestroyViewerInstance(int instanceId) {
    CFftSettingsDialog* window = SettingsWindow();
    if (window == nullptr) return 1;
    window->RemoveInstance(instanceId);
    if (!window->HasRecords()) DestroyFftSettingsDialog();
    return 1;
}

int FocusViewerInstance(int instanceId, bool show) {
    CFftSettingsDialog* window = SettingsWindow();
    if (window == nullptr) return 1;
    window->setVisible(show);
    if (show) window->SelectInstance(instanceId);
    return 1;
}

int UpdateViewerInstance(int instanceId, ImageHandle colourImage, ImageHandle monoImage,
                         int /*monoComponentId*/, ImageHandle output) {
    FftViewerSettings settings;
    if (CFftSettingsDialog* window = SettingsWindow()) {
        if (const FftViewerSettings* record = window->FindRecord(instanceId)) settings = *record;
    }
    return UpdateSpectrum(settings, colourImage, monoImage, output);
}

}  // namespace qorv
