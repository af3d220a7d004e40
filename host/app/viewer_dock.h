// The viewers' instances beside the picture: each in a dock of the window,
// its output shown as a picture (a viewer that renders an image) or as a
// page (one that writes HTML), brought up to date whenever the shown image,
// a preview of it or the viewer's own settings change.
#pragma once

#include "host/app/document_view.h"
#include "host/app/window_ui.h"
#include "host/core/image.h"

#include <QDockWidget>
#include <QMainWindow>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class QTextBrowser;

namespace qorv::studio {

class ViewerDock : public QDockWidget {
    Q_OBJECT
  public:
    // The instance must have been created with the viewer.
    ViewerDock(host::PluginLibrary& viewer, int instanceId, const QString& title, QMainWindow* window);
    // Destroys the instance.
    ~ViewerDock() override;

    host::PluginLibrary& viewer() const { return viewer_; }
    int instanceId() const { return instanceId_; }
    // dllUpdateViewerInstance on the planes (none: no image is open); the
    // output is shown when the update was done.  The export's result.
    bool Update(const std::optional<ImagePlanes>& planes);
    // dllFocusViewerInstance, when the dock gains or loses the focus.
    void SetFocused(bool focused);
    bool focused() const { return focused_; }
    int updateCount() const { return updates_; }

    // What the output is shown in: a picture, or a page for HTML.
    PictureView* picture() const { return picture_; }
    QTextBrowser* page() const { return page_; }

  signals:
    void closing(ViewerDock* dock);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Widens the column once, at the first page, to the page's own width
    // where the window leaves room for it.
    void FitPageWidth();

    host::PluginLibrary& viewer_;
    int instanceId_;
    host::Plane output_;
    PictureView* picture_ = nullptr;
    QTextBrowser* page_ = nullptr;
    bool focused_ = false;
    bool pageFitted_ = false;
    int updates_ = 0;
};

class ViewerDocks : public QObject {
    Q_OBJECT
  public:
    // shown: the planes the viewers are to show, none without an image.
    ViewerDocks(QMainWindow& window, WindowUi& ui, std::function<std::optional<ImagePlanes>()> shown);
    // Deletes every dock, destroying its instance; to go before the window
    // that holds the docks.
    ~ViewerDocks() override;

    // A new instance of the viewer in a dock of its own, focused; null when
    // the viewer refused the instance.
    ViewerDock* Open(host::PluginLibrary& viewer);
    void Close(ViewerDock* dock);
    const std::vector<ViewerDock*>& docks() const { return docks_; }
    ViewerDock* Find(int instanceId) const;

    // Updates are queued and run from the event loop: a viewer asks for one
    // from its own windows, outside any call into it, and a change of the
    // image arrives while a processor is at work.  They run when no call
    // into a viewer and no progress is under way, each instance once.
    void UpdateAll();
    void RequestUpdate(host::PluginLibrary& viewer, int instanceId);
    bool updatesPending() const { return !pending_.empty(); }
    // The window goes: the queued updates are forgotten, and every viewer
    // loses the focus, which takes down what it shows beside the window (the
    // spectrum's settings window), so that nothing of the program stays up.
    void WindowClosing();

    // While one lives, no update runs: a question is open that a viewer's
    // progress must not cover.  What was queued meanwhile runs after.
    class Hold {
      public:
        explicit Hold(ViewerDocks& docks) : docks_(docks) { ++docks_.holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (--docks_.holds_ == 0 && docks_.updatesPending()) docks_.ScheduleFlush();
        }

      private:
        ViewerDocks& docks_;
    };

  private:
    void Queue(int instanceId);
    void ScheduleFlush();
    void Flush();
    void OnFocusChanged(QWidget* now);

    QMainWindow& window_;
    WindowUi& ui_;
    std::function<std::optional<ImagePlanes>()> shown_;
    std::vector<ViewerDock*> docks_;
    std::set<int> pending_;
    ViewerDock* focused_ = nullptr;
    bool flushScheduled_ = false;
    bool updating_ = false;
    int holds_ = 0;
    int nextInstanceId_ = 1;  // never 0, which a viewer takes for "none"
};

}  // namespace qorv::studio
