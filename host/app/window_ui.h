// The window side of the host services: the progress dialog, the colour
// chooser and the facts of the shown document, and the notices that
// processors and viewers send, passed on to the window as signals.
#pragma once

#include "host/core/host.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <optional>
#include <string>

namespace qorv::studio {

class WindowUi : public QObject, public host::HostUi {
    Q_OBJECT
  public:
    // owner: the window that progress dialogs belong to.
    explicit WindowUi(QWidget* owner);

    bool Progress(host::PluginLibrary& plugin, int mode, int count, const char* caption,
                  const char* text) override;
    void ImageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                      host::HostImage* alpha) override;
    bool ChooseColour(HWND owner, std::array<Sample, 3>& rgb) override;
    bool DocumentInfo(int viewerId, host::DocumentFacts& facts) override;
    void RequestViewerUpdate(host::PluginLibrary& plugin, int viewerId) override;
    void ComponentStored(int componentId, host::HostImage* image) override;

    // Where the facts of HostGetDocumentInfo come from: the file of the
    // document that a viewer instance shows (its name when it has no file
    // yet), or nothing when the identifier names no instance.
    using DocumentSource = std::function<std::optional<std::string>(int viewerId)>;
    void SetDocumentSource(DocumentSource source) { documentSource_ = std::move(source); }
    // How long a progress waits before its dialog shows, so that short work
    // does not flash one.
    void SetProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }
    // The open progress dialog, or null.
    QProgressDialog* progressDialog() const { return progress_; }
    bool progressRunning() const { return progress_ != nullptr; }
    // Ends a progress that a plug-in began and left open when its call
    // returned (a cancelled viewer update sends no end), so that no modal
    // dialog outlives the work it showed.
    void CloseLeftProgress();

  signals:
    // A processor changed the planes it works on (mode: same size, or size
    // may have changed); both null withdraws a preview.
    void imageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                      host::HostImage* alpha);
    void viewerUpdateRequested(host::PluginLibrary* plugin, int viewerId);
    void componentStored(int componentId, host::HostImage* image);
    // A progress dialog went: work that waited for it may run.
    void progressEnded();

  private:
    QWidget* owner_;
    QPointer<QProgressDialog> progress_;
    bool cancelled_ = false;
    int progressDelay_ = 400;
    DocumentSource documentSource_;
};

}  // namespace qorv::studio
