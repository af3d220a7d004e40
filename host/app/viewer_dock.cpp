#include "host/app/viewer_dock.h"

#include "host/app/picture_view.h"
#include "host/app/plane_image.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace qorv::studio {

namespace {

// The component that a one-channel plane is named by: none of the host's
// list, so a viewer names it in its own words.
constexpr int kNoComponent = 0;
// How much of the window's width the viewers' column takes when it opens,
// and how far a page may widen it to show its whole width.
constexpr double kColumnShare = 0.36;
constexpr int kLeastColumnWidth = 360;
constexpr double kWidestColumnShare = 0.6;

host::PlaneKind OutputPlaneKind(const host::PluginLibrary& viewer) {
    return viewer.viewerInfo().outputKind == ViewerOutputKind::Html ? host::PlaneKind::Byte
                                                                    : host::PlaneKind::Colour;
}

}  // namespace

ViewerDock::ViewerDock(host::PluginLibrary& viewer, int instanceId, const QString& title, QMainWindow* window)
    : QDockWidget(title, window), viewer_(viewer), instanceId_(instanceId), output_(OutputPlaneKind(viewer)) {
    setObjectName(QStringLiteral("viewer%1").arg(instanceId));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QWidget* content = nullptr;
    if (output_.kind() == host::PlaneKind::Byte) {
        page_ = new QTextBrowser(this);
        page_->setOpenLinks(false);
        // A report's tables keep their own width, so that no figure is
        // broken inside; a narrower dock scrolls sideways.
        page_->setLineWrapMode(QTextEdit::NoWrap);
        content = page_;
    } else {
        picture_ = new PictureView(this);
        picture_->SetZoom(Zoom::Fit);
        content = picture_;
    }
    content->setFocusPolicy(Qt::StrongFocus);
    setWidget(content);
    // A click anywhere on the dock, its title too, focuses it.
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(content);
}

ViewerDock::~ViewerDock() {
    viewer_.DestroyViewerInstance(instanceId_);  // nothing when it went with the close
}

bool ViewerDock::Update(const std::optional<ImagePlanes>& planes) {
    auto update = viewer_.Export<DllUpdateViewerInstanceFn>("dllUpdateViewerInstance");
    if (update == nullptr) return false;
    ImageHandle colour = nullptr;
    ImageHandle mono = nullptr;
    if (planes) {
        if (planes->grey()) {
            mono = planes->picture->handle();
        } else {
            colour = planes->picture->handle();
            mono = planes->alpha != nullptr ? planes->alpha->handle() : nullptr;
        }
    }
    ++updates_;
    if (update(instanceId_, 0, colour, mono, kNoComponent, output_.handle()) != 1) return false;
    if (page_ != nullptr) {
        const int scrolled = page_->verticalScrollBar()->value();
        const auto* text = reinterpret_cast<const char*>(output_.Data());
        page_->setHtml(
            QString::fromUtf8(text, static_cast<qsizetype>(output_.RowBytes()) * output_.Height()));
        page_->verticalScrollBar()->setValue(scrolled);
        if (!pageFitted_) FitPageWidth();
    } else {
        picture_->SetImage(PlaneToImage(output_, nullptr));
    }
    return true;
}

void ViewerDock::FitPageWidth() {
    pageFitted_ = true;
    auto* window = qobject_cast<QMainWindow*>(parentWidget());
    if (window == nullptr || isFloating()) return;
    // The page's own width, with the frame, the scroll bar beside it and
    // what the dock puts around its widget.
    const int pageWidth = static_cast<int>(std::ceil(page_->document()->idealWidth())) +
                          2 * page_->frameWidth() + page_->verticalScrollBar()->sizeHint().width() +
                          (width() - page_->width());
    const int widest = static_cast<int>(window->width() * kWidestColumnShare);
    if (pageWidth > width()) window->resizeDocks({this}, {std::min(pageWidth, widest)}, Qt::Horizontal);
}

void ViewerDock::SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (auto focus = viewer_.Export<DllFocusViewerInstanceFn>("dllFocusViewerInstance"))
        focus(instanceId_, focused ? 1 : 0);
}

void ViewerDock::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closing(this);
}

// --- the docks of the window --------------------------------------------------

ViewerDocks::ViewerDocks(QMainWindow& window, WindowUi& ui, std::function<std::optional<ImagePlanes>()> shown)
    : window_(window), ui_(ui), shown_(std::move(shown)) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
    connect(&ui_, &WindowUi::progressEnded, this, [this] {
        if (!pending_.empty()) ScheduleFlush();
    });
}

ViewerDocks::~ViewerDocks() {
    for (ViewerDock* dock : docks_) {
        dock->SetFocused(false);
        delete dock;
    }
}

ViewerDock* ViewerDocks::Open(host::PluginLibrary& viewer) {
    const int id = nextInstanceId_++;
    if (!viewer.CreateViewerInstance(&window_, id)) return nullptr;
    const auto same = std::count_if(docks_.begin(), docks_.end(),
                                    [&](const ViewerDock* dock) { return &dock->viewer() == &viewer; });
    QString title = QString::fromStdString(viewer.displayName());
    if (same > 0) title += QStringLiteral(" %1").arg(same + 1);
    auto* dock = new ViewerDock(viewer, id, title, &window_);
    docks_.push_back(dock);
    connect(dock, &ViewerDock::closing, this, &ViewerDocks::Close);
    window_.addDockWidget(Qt::RightDockWidgetArea, dock);
    // The docks of the column share its height; the column gets a width in
    // which a report's figures need not wrap.
    QList<QDockWidget*> column;
    for (ViewerDock* shown : docks_)
        if (!shown->isFloating() && window_.dockWidgetArea(shown) == Qt::RightDockWidgetArea) column << shown;
    const int width = std::max(kLeastColumnWidth, static_cast<int>(window_.width() * kColumnShare));
    window_.resizeDocks({dock}, {width}, Qt::Horizontal);
    window_.resizeDocks(column, QList<int>(column.size(), window_.height() / std::max<int>(1, column.size())),
                        Qt::Vertical);
    dock->show();
    dock->raise();
    dock->setFocus();
    Queue(id);
    return dock;
}

void ViewerDocks::Close(ViewerDock* dock) {
    const auto found = std::find(docks_.begin(), docks_.end(), dock);
    if (found == docks_.end()) return;
    docks_.erase(found);
    pending_.erase(dock->instanceId());
    // Unfocused first: a viewer whose settings window several instances
    // share keeps it for the others, and it should not stay up for none.
    if (focused_ == dock) focused_ = nullptr;
    dock->SetFocused(false);
    dock->hide();
    dock->viewer().DestroyViewerInstance(dock->instanceId());
    // Not deleted inside its own close event.
    dock->deleteLater();
}

void ViewerDocks::WindowClosing() {
    pending_.clear();
    focused_ = nullptr;
    for (ViewerDock* dock : docks_)
        dock->SetFocused(false);
}

ViewerDock* ViewerDocks::Find(int instanceId) const {
    for (ViewerDock* dock : docks_)
        if (dock->instanceId() == instanceId) return dock;
    return nullptr;
}

void ViewerDocks::UpdateAll() {
    for (ViewerDock* dock : docks_)
        Queue(dock->instanceId());
}

void ViewerDocks::RequestUpdate(host::PluginLibrary& viewer, int instanceId) {
    ViewerDock* dock = Find(instanceId);
    if (dock != nullptr && &dock->viewer() == &viewer) Queue(instanceId);
}

void ViewerDocks::Queue(int instanceId) {
    pending_.insert(instanceId);
    ScheduleFlush();
}

void ViewerDocks::ScheduleFlush() {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QTimer::singleShot(0, this, &ViewerDocks::Flush);
}

void ViewerDocks::Flush() {
    flushScheduled_ = false;
    // Within an update (its progress lets events through) the running loop
    // takes what was queued; within someone's progress, its end queues the
    // flush again, and so does the end of a hold.
    if (updating_ || holds_ > 0 || ui_.progressRunning()) return;
    updating_ = true;
    while (!pending_.empty()) {
        const int id = *pending_.begin();
        pending_.erase(pending_.begin());
        if (ViewerDock* dock = Find(id)) {
            dock->Update(shown_());
            ui_.CloseLeftProgress();
        }
    }
    updating_ = false;
}

void ViewerDocks::OnFocusChanged(QWidget* now) {
    ViewerDock* dock = nullptr;
    for (QWidget* widget = now; widget != nullptr && dock == nullptr; widget = widget->parentWidget())
        dock = qobject_cast<ViewerDock*>(widget);
    if (dock != nullptr && Find(dock->instanceId()) != dock) dock = nullptr;
    // Focus that leaves the window (for a viewer's own settings window, a
    // dialog, another program) changes nothing; within the window, the
    // dock that has it is the focused viewer.
    if (dock == nullptr && (now == nullptr || now->window() != &window_)) return;
    if (dock == focused_) return;
    if (focused_ != nullptr) focused_->SetFocused(false);
    focused_ = dock;
    if (dock != nullptr) dock->SetFocused(true);
}

}  // namespace qorv::studio
