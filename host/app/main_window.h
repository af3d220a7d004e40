// The QorvStudio window: open documents in tabs, the menus built from the
// loaded plug-ins, and the commands that run the format plug-ins on them.
// It has no editing feature of its own; what changes an image is a plug-in.
#pragma once

#include "host/app/conversation.h"
#include "host/app/document_view.h"
#include "host/app/picture_view.h"
#include "host/app/viewer_dock.h"
#include "host/app/window_ui.h"
#include "host/core/host.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;

namespace qorv::studio {

class ProcessorRun;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(host::Host& host, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the dialogs that ask the user (tests script their answers).
    void SetConversation(std::unique_ptr<Conversation> conversation);
    WindowUi& windowUi() { return *ui_; }

    // The commands of the menus; each returns true when it was carried out.
    bool OpenFile(const QString& path);
    bool OpenFiles();
    bool NewDocument(host::PluginLibrary& format);
    bool SaveCurrent();
    bool SaveCurrentAs();
    // Saves the current document as the format into the file, after the
    // question when the format would drop part of it.
    bool SaveCurrentTo(host::PluginLibrary& format, const QString& path);
    bool CloseCurrent();
    bool EditImageProperties();
    void SelectImage(int index);
    // componentId: an entry of the host's component list; std::nullopt
    // shows the picture itself.
    void SelectComponent(std::optional<int> componentId);
    void SetLook(host::ComponentLook look);
    void SetZoom(Zoom zoom);
    // Runs a processor on the shown image, or with allImages (when the
    // document has several) on every image: its dialog on the shown one,
    // its kept dialog repeated on each further one.  True when something
    // was committed.
    bool RunProcessor(host::PluginLibrary& processor, bool allImages = false);
    // A new instance of a viewer in a dock; null when the viewer refused it.
    ViewerDock* OpenViewer(host::PluginLibrary& viewer);
    ViewerDocks& viewers() { return *viewers_; }

    int documentCount() const;
    DocumentView* currentView() const;
    QComboBox* imageSwitcher() const { return imageSwitcher_; }
    QComboBox* componentSwitcher() const { return componentSwitcher_; }

  signals:
    // The window has agreed to close: the user kept no document.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildFileMenu();
    void BuildImageMenu();
    void BuildViewMenu();
    void BuildProcessMenu();
    void BuildPluginsMenu();
    void BuildHelpMenu();
    void BuildToolBar();
    void PlaceOnScreen();

    std::vector<FormatChoice> FormatChoices() const;
    void AddDocument(std::unique_ptr<host::Document> document, const QString& untitledName);
    // Asks before a modified document goes; false when the user kept it.
    bool MayDrop(DocumentView& view);
    bool SaveView(DocumentView& view, host::PluginLibrary& format, const QString& path,
                  host::SaveOptions options);
    void EditDefaultProperties(host::PluginLibrary& plugin);
    ShownLayer CurrentLayer() const;
    void RefreshCurrent();
    // Menus, switchers, title and status after any change.
    void UpdateState();
    void OnImageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                        host::HostImage* alpha);
    void OnViewerUpdateRequested(host::PluginLibrary* plugin, int viewerId);
    void OnComponentStored(int componentId, host::HostImage* image);
    // The shown image's pixels changed, or another image is shown.
    void ShownImageChanged();
    // Repeats a committed run's kept dialog on the document's other images;
    // the dialog is finished on every path.
    bool ProcessFurtherImages(host::PluginLibrary& processor, DocumentView& view, void* keptDialog);
    void ShowProcessFailure(host::PluginLibrary& processor, DocumentView& view, const std::string& action,
                            const std::string& message);

    host::Host& host_;
    std::unique_ptr<WindowUi> ui_;
    std::unique_ptr<Conversation> conversation_;
    int untitledCount_ = 0;

    QStackedWidget* centre_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* imageSwitcher_ = nullptr;
    QComboBox* componentSwitcher_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QMenu* newMenu_ = nullptr;
    QMenu* componentMenu_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QAction* propertiesAction_ = nullptr;
    QAction* previousImageAction_ = nullptr;
    QAction* nextImageAction_ = nullptr;
    QAction* fitAction_ = nullptr;
    QAction* actualAction_ = nullptr;
    QAction* tintedAction_ = nullptr;
    QAction* invertedAction_ = nullptr;
    QMenu* processMenu_ = nullptr;
    QAction* allImagesAction_ = nullptr;
    QActionGroup* zoomGroup_ = nullptr;
    QActionGroup* componentGroup_ = nullptr;
    std::optional<int> componentId_;
    host::ComponentLook look_;
    Zoom zoom_ = Zoom::Fit;
    std::unique_ptr<ViewerDocks> viewers_;
    // The run of a processor under way, which the change notices are about,
    // and of them the one whose result is shown as a preview.
    ProcessorRun* activeRun_ = nullptr;
    ProcessorRun* previewRun_ = nullptr;
};

// Runs the application's loop until the window has closed, as the program
// does: the program's exit status.
int RunUntilClosed(MainWindow& window);

}  // namespace qorv::studio
