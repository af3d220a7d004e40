// The window side of the host services: the progress dialog, the colour
// chooser and the facts of the shown document, and the notices that
// processors and viewers send, passed on to the window as signals.
#pragma once

#include "host/core/host.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <functional>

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

    // Where the facts of HostGetDocumentInfo come from: the path of the
    // document that the viewers show, empty when there is none.
    void SetDocumentPathSource(std::function<std::string()> source) { documentPath_ = std::move(source); }
    // How long a progress waits before its dialog shows, so that short work
    // does not flash one.
    void SetProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }
    // The open progress dialog, or null.
    QProgressDialog* progressDialog() const { return progress_; }

  signals:
    // A processor changed the planes it works on (mode: same size, or size
    // may have changed); both null withdraws a preview.
    void imageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                      host::HostImage* alpha);
    void viewerUpdateRequested(host::PluginLibrary* plugin, int viewerId);

  private:
    void EndProgress();

    QWidget* owner_;
    QPointer<QProgressDialog> progress_;
    bool cancelled_ = false;
    int progressDelay_ = 400;
    std::function<std::string()> documentPath_;
};

}  // namespace qorv::studio
