#include "host/app/main_window.h"

#include "host/app/menu_mnemonics.h"
#include "host/app/plugin_presentation.h"
#include "host/app/processor_run.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>
#include <map>

namespace qorv::studio {

namespace {

constexpr QSize kStartSize(1100, 760);
// Of the screen's available area, the most that the window takes at the
// start, leaving room for the window manager's frame.
constexpr double kMostOfScreen = 0.9;
constexpr int kPercent = 100;
constexpr int kStatusMargin = 8;
const char* const kApplicationName = "QorvStudio";

// The order in which the kinds appear in the Plug-ins menu.
constexpr PluginKind kKindOrder[] = {PluginKind::FileFormat, PluginKind::Processor, PluginKind::Viewer,
                                     PluginKind::ColourSpace, PluginKind::Quantizer};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Names a run while it is under way; null again on every path.
class RunPointer {
  public:
    RunPointer(ProcessorRun*& slot, ProcessorRun& run) : slot_(slot) { slot_ = &run; }
    RunPointer(const RunPointer&) = delete;
    RunPointer& operator=(const RunPointer&) = delete;
    ~RunPointer() { slot_ = nullptr; }

  private:
    ProcessorRun*& slot_;
};

// Closing a plug-in's dialogs, one opened from another with a message box
// among them, can leave no window active under a window manager, and the
// window's shortcuts then do nothing: when the plug-in is done with its
// dialogs, the window takes the keyboard back.
class KeysComeBack {
  public:
    explicit KeysComeBack(QWidget& window) : window_(window) {}
    KeysComeBack(const KeysComeBack&) = delete;
    KeysComeBack& operator=(const KeysComeBack&) = delete;
    ~KeysComeBack() {
        if (window_.isVisible() && QApplication::activeModalWidget() == nullptr) window_.activateWindow();
    }

  private:
    QWidget& window_;
};

}  // namespace

MainWindow::MainWindow(host::Host& host, QWidget* parent)
    : QMainWindow(parent),
      host_(host),
      ui_(std::make_unique<WindowUi>(this)),
      conversation_(std::make_unique<Conversation>()) {
    setWindowTitle(kApplicationName);
    host_.SetUi(ui_.get());
    viewers_ = std::make_unique<ViewerDocks>(*this, *ui_, [this]() -> std::optional<ImagePlanes> {
        DocumentView* view = currentView();
        if (view == nullptr) return std::nullopt;
        return view->shownPlanes();
    });
    // Every viewer instance shows the current document.
    ui_->SetDocumentSource([this](int viewerId) -> std::optional<std::string> {
        DocumentView* view = currentView();
        if (view == nullptr || viewers_->Find(viewerId) == nullptr) return std::nullopt;
        const std::string& path = view->document().path();
        return path.empty() ? view->DisplayName().toStdString() : path;
    });
    connect(ui_.get(), &WindowUi::imageChanged, this, &MainWindow::OnImageChanged);
    connect(ui_.get(), &WindowUi::viewerUpdateRequested, this, &MainWindow::OnViewerUpdateRequested);
    connect(ui_.get(), &WindowUi::componentStored, this, &MainWindow::OnComponentStored);

    centre_ = new QStackedWidget(this);
    auto* welcome = new QLabel(
        QStringLiteral("Open an image with File \u25b8 Open (Ctrl+O),\nor make one with File \u25b8 New."),
        centre_);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setEnabled(false);
    centre_->addWidget(welcome);
    tabs_ = new QTabWidget(centre_);
    tabs_->setDocumentMode(true);
    tabs_->setTabsClosable(true);
    tabs_->setMovable(true);
    tabs_->setTabBarAutoHide(true);
    centre_->addWidget(tabs_);
    setCentralWidget(centre_);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        RefreshCurrent();
        UpdateState();
        ShownImageChanged();
    });
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int index) {
        tabs_->setCurrentIndex(index);
        CloseCurrent();
    });

    BuildFileMenu();
    BuildImageMenu();
    BuildProcessMenu();
    BuildViewMenu();
    BuildPluginsMenu();
    BuildHelpMenu();
    BuildToolBar();

    formatLabel_ = new QLabel(this);
    sizeLabel_ = new QLabel(this);
    zoomLabel_ = new QLabel(this);
    for (QLabel* label : {formatLabel_, sizeLabel_, zoomLabel_}) {
        label->setContentsMargins(kStatusMargin, 0, kStatusMargin, 0);
        statusBar()->addPermanentWidget(label);
    }
    PlaceOnScreen();
    UpdateState();
}

void MainWindow::PlaceOnScreen() {
    const QScreen* screen = this->screen();
    if (screen == nullptr) {
        resize(kStartSize);
        return;
    }
    // At a large scale factor the start size may be more than the screen
    // holds: the window opens within its available area, centred.
    const QRect available = screen->availableGeometry();
    const QSize size = kStartSize.boundedTo((QSizeF(available.size()) * kMostOfScreen).toSize());
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

MainWindow::~MainWindow() {
    // The viewers' instances go while the window they belong to is whole.
    viewers_.reset();
    // The documents belong to format plug-ins: they go while the plug-ins
    // are still loaded, and the host forgets this window's services.
    while (tabs_->count() > 0) {
        QWidget* page = tabs_->widget(0);
        tabs_->removeTab(0);
        delete page;
    }
    host_.SetUi(nullptr);
}

void MainWindow::SetConversation(std::unique_ptr<Conversation> conversation) {
    conversation_ = std::move(conversation);
}

// --- menus -------------------------------------------------------------------

void MainWindow::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    newMenu_ = file->addMenu(QIcon::fromTheme(QStringLiteral("document-new")), QStringLiteral("&New"));
    bool first = true;
    for (const FormatChoice& choice : FormatChoices()) {
        QAction* action = newMenu_->addAction(PluginIcon(*choice.format), MenuText(choice.name) + "...", this,
                                              [this, format = choice.format] { NewDocument(*format); });
        if (first) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
        first = false;
    }
    newMenu_->setEnabled(!newMenu_->isEmpty());
    GiveMnemonics(*newMenu_);
    file->addAction(QIcon::fromTheme(QStringLiteral("document-open")), QStringLiteral("&Open..."),
                    QKeySequence(Qt::CTRL | Qt::Key_O), this, [this] { OpenFiles(); });
    file->addSeparator();
    saveAction_ = file->addAction(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("&Save"),
                                  QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { SaveCurrent(); });
    saveAsAction_ =
        file->addAction(QIcon::fromTheme(QStringLiteral("document-save-as")), QStringLiteral("Save &As..."),
                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this, [this] { SaveCurrentAs(); });
    closeAction_ = file->addAction(QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W), this,
                                   [this] { CloseCurrent(); });
    file->addSeparator();
    file->addAction(QIcon::fromTheme(QStringLiteral("application-exit")), QStringLiteral("&Quit"),
                    QKeySequence(Qt::CTRL | Qt::Key_Q), this, &QWidget::close);
}

void MainWindow::BuildImageMenu() {
    QMenu* image = menuBar()->addMenu(QStringLiteral("&Image"));
    propertiesAction_ = image->addAction(
        QIcon::fromTheme(QStringLiteral("document-properties")), QStringLiteral("Image &Properties..."),
        QKeySequence(Qt::ALT | Qt::Key_Return), this, [this] { EditImageProperties(); });
    image->addSeparator();
    previousImageAction_ =
        image->addAction(QIcon::fromTheme(QStringLiteral("go-previous")), QStringLiteral("Pre&vious Image"),
                         QKeySequence(Qt::Key_PageUp), this, [this] {
                             if (DocumentView* view = currentView()) SelectImage(view->imageIndex() - 1);
                         });
    nextImageAction_ =
        image->addAction(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral("Ne&xt Image"),
                         QKeySequence(Qt::Key_PageDown), this, [this] {
                             if (DocumentView* view = currentView()) SelectImage(view->imageIndex() + 1);
                         });
}

void MainWindow::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    zoomGroup_ = new QActionGroup(this);
    fitAction_ =
        view->addAction(QIcon::fromTheme(QStringLiteral("zoom-fit-best")), QStringLiteral("&Fit to Window"),
                        QKeySequence(Qt::CTRL | Qt::Key_0), this, [this] { SetZoom(Zoom::Fit); });
    actualAction_ =
        view->addAction(QIcon::fromTheme(QStringLiteral("zoom-original")), QStringLiteral("&Actual Size"),
                        QKeySequence(Qt::CTRL | Qt::Key_1), this, [this] { SetZoom(Zoom::Actual); });
    for (QAction* action : {fitAction_, actualAction_}) {
        action->setCheckable(true);
        zoomGroup_->addAction(action);
    }
    fitAction_->setChecked(true);
    view->addSeparator();

    componentMenu_ = view->addMenu(QStringLiteral("&Component"));
    componentGroup_ = new QActionGroup(this);
    QAction* picture = componentMenu_->addAction(QStringLiteral("&Picture"), this,
                                                 [this] { SelectComponent(std::nullopt); });
    picture->setCheckable(true);
    picture->setChecked(true);
    componentGroup_->addAction(picture);
    componentMenu_->addSeparator();
    const host::PluginLibrary* space = nullptr;
    for (const host::Component& component : host_.components()) {
        if (component.colourSpace != space) componentMenu_->addSeparator();
        space = component.colourSpace;
        QAction* action = componentMenu_->addAction(MenuText(Text(component.name)), this,
                                                    [this, id = component.id] { SelectComponent(id); });
        action->setCheckable(true);
        action->setData(component.id);
        componentGroup_->addAction(action);
    }
    tintedAction_ = view->addAction(QStringLiteral("&Tinted"), this, [this](bool on) {
        SetLook({on, look_.inverted});
    });
    invertedAction_ = view->addAction(QStringLiteral("&Inverted"), this, [this](bool on) {
        SetLook({look_.tinted, on});
    });
    tintedAction_->setCheckable(true);
    invertedAction_->setCheckable(true);

    // Each entry opens one more instance of the viewer beside the picture.
    std::vector<host::PluginLibrary*> viewers = host_.PluginsOfKind(PluginKind::Viewer);
    std::stable_sort(viewers.begin(), viewers.end(), [](const auto* left, const auto* right) {
        return left->displayName() < right->displayName();
    });
    if (!viewers.empty()) view->addSection(QStringLiteral("Viewers"));
    for (host::PluginLibrary* viewer : viewers) {
        QAction* action = view->addAction(PluginIcon(*viewer), MenuText(Text(viewer->displayName())), this,
                                          [this, viewer] { OpenViewer(*viewer); });
        action->setToolTip(QStringLiteral("Show %1 of the image beside it").arg(Text(viewer->displayName())));
    }
    GiveMnemonics(*componentMenu_);
    GiveMnemonics(*view);
}

void MainWindow::BuildProcessMenu() {
    processMenu_ = menuBar()->addMenu(QStringLiteral("&Process"));
    std::vector<host::PluginLibrary*> processors = host_.PluginsOfKind(PluginKind::Processor);
    std::stable_sort(processors.begin(), processors.end(), [](const auto* left, const auto* right) {
        return left->displayName() < right->displayName();
    });
    for (host::PluginLibrary* processor : processors)
        processMenu_->addAction(
            PluginIcon(*processor), MenuText(Text(processor->displayName())) + "...", this,
            [this, processor] { RunProcessor(*processor, allImagesAction_->isChecked()); });
    if (processors.empty()) processMenu_->addAction(QStringLiteral("No processor loaded"))->setEnabled(false);
    processMenu_->addSeparator();
    allImagesAction_ = processMenu_->addAction(QStringLiteral("&All Images of the Document"));
    allImagesAction_->setCheckable(true);
    allImagesAction_->setToolTip(
        QStringLiteral("Repeat what is committed on the shown image on every other image of the document"));
    processMenu_->setToolTipsVisible(true);
    GiveMnemonics(*processMenu_);
}

void MainWindow::BuildPluginsMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("P&lug-ins"));
    for (PluginKind kind : kKindOrder) {
        std::vector<host::PluginLibrary*> plugins = host_.PluginsOfKind(kind);
        std::stable_sort(plugins.begin(), plugins.end(), [](const auto* left, const auto* right) {
            return left->displayName() < right->displayName();
        });
        if (!plugins.empty() && !menu->isEmpty()) menu->addSeparator();
        for (host::PluginLibrary* plugin : plugins) {
            QMenu* entry = menu->addMenu(PluginIcon(*plugin), MenuText(Text(plugin->displayName())));
            entry->addAction(QStringLiteral("&Default Properties..."), this,
                             [this, plugin] { EditDefaultProperties(*plugin); });
            QAction* about = entry->addAction(QStringLiteral("&About..."), this,
                                              [this, plugin] { ShowAboutPage(this, *plugin); });
            about->setEnabled(!AboutPage(*plugin).isEmpty());
        }
    }
    if (menu->isEmpty()) menu->addAction(QStringLiteral("No plug-ins loaded"))->setEnabled(false);
    GiveMnemonics(*menu);
}

void MainWindow::BuildHelpMenu() {
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&About QorvStudio"), this, [this] {
        QMessageBox::about(this, QStringLiteral("About QorvStudio"),
                           QStringLiteral("<p><b>QorvStudio</b></p><p>A host that runs the Qorv plug-ins: "
                                          "%1 plug-ins loaded.</p>")
                               .arg(host_.plugins().size()));
    });
}

void MainWindow::BuildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->addAction(previousImageAction_);
    imageSwitcher_ = new QComboBox(bar);
    imageSwitcher_->setObjectName(QStringLiteral("imageSwitcher"));
    imageSwitcher_->setToolTip(QStringLiteral("The image of the document that is shown"));
    imageSwitcher_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(imageSwitcher_);
    bar->addAction(nextImageAction_);
    connect(imageSwitcher_, &QComboBox::activated, this, [this](int index) { SelectImage(index); });
    bar->addSeparator();

    bar->addWidget(new QLabel(QStringLiteral(" Show: "), bar));
    componentSwitcher_ = new QComboBox(bar);
    componentSwitcher_->setObjectName(QStringLiteral("componentSwitcher"));
    componentSwitcher_->setToolTip(QStringLiteral("The picture, or one component of it"));
    componentSwitcher_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    componentSwitcher_->addItem(QStringLiteral("Picture"));
    for (const host::Component& component : host_.components())
        componentSwitcher_->addItem(Text(component.name), component.id);
    bar->addWidget(componentSwitcher_);
    connect(componentSwitcher_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = componentSwitcher_->itemData(index);
        SelectComponent(id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt);
    });
    bar->addAction(tintedAction_);
    bar->addAction(invertedAction_);
    bar->addSeparator();
    bar->addAction(fitAction_);
    bar->addAction(actualAction_);
}

std::vector<FormatChoice> MainWindow::FormatChoices() const {
    std::vector<FormatChoice> choices;
    for (host::PluginLibrary* format : host_.PluginsOfKind(PluginKind::FileFormat))
        if (host::FormatDocument::MissingExport(*format) == nullptr)
            choices.push_back({format, Text(format->displayName()), FormatExtensions(*format)});
    return choices;
}

// --- documents ---------------------------------------------------------------

int MainWindow::documentCount() const {
    return tabs_->count();
}

DocumentView* MainWindow::currentView() const {
    return qobject_cast<DocumentView*>(tabs_->currentWidget());
}

void MainWindow::AddDocument(std::unique_ptr<host::Document> document, const QString& untitledName) {
    auto* view = new DocumentView(std::move(document), untitledName, tabs_);
    view->picture().SetZoom(zoom_);
    connect(&view->picture(), &PictureView::shownScaleChanged, this, [this] { UpdateState(); });
    const int index = tabs_->addTab(view, view->DisplayName());
    view->Refresh(CurrentLayer());
    tabs_->setCurrentIndex(index);
    UpdateState();
    ShownImageChanged();
}

bool MainWindow::OpenFiles() {
    bool opened = false;
    for (const QString& path : conversation_->AskOpenPaths(this, FormatChoices()))
        opened = OpenFile(path) || opened;
    return opened;
}

bool MainWindow::OpenFile(const QString& path) {
    const std::string file = path.toStdString();
    try {
        std::string refusal;
        host::PluginLibrary* format = host::IdentifyFormat(host_, file, &refusal);
        if (format == nullptr)
            throw host::DocumentFailure(
                file,
                QFileInfo::exists(path) ? "No format plug-in recognises the file" : "The file does not exist",
                refusal);
        std::unique_ptr<host::Document> document = host::Document::Load(*format, file);
        if (document == nullptr) return false;
        AddDocument(std::move(document), {});
        return true;
    } catch (const host::DocumentFailure& failure) {
        conversation_->ShowFailure(this, QStringLiteral("Open"), failure);
    } catch (const std::exception& failure) {
        conversation_->ShowMessage(this, QStringLiteral("Open"),
                                   QStringLiteral("%1: %2").arg(path, QString::fromUtf8(failure.what())));
    }
    return false;
}

bool MainWindow::NewDocument(host::PluginLibrary& format) {
    const KeysComeBack keys(*this);
    try {
        std::unique_ptr<host::Document> document = host::Document::CreateNew(format, this);
        if (document == nullptr) return false;
        AddDocument(std::move(document), QStringLiteral("Untitled %1").arg(++untitledCount_));
        return true;
    } catch (const host::DocumentFailure& failure) {
        conversation_->ShowFailure(this, QStringLiteral("New"), failure);
    } catch (const std::exception& failure) {
        conversation_->ShowMessage(this, QStringLiteral("New"), QString::fromUtf8(failure.what()));
    }
    return false;
}

bool MainWindow::SaveView(DocumentView& view, host::PluginLibrary& format, const QString& path,
                          host::SaveOptions options) {
    const KeysComeBack keys(*this);
    host::Document& document = view.document();
    const host::SaveLosses losses = document.LossesSavingAs(format);
    if (losses.any() && !conversation_->AcceptLosses(this, Text(format.displayName()), losses)) return false;
    try {
        if (document.Save(format, path.toStdString(), this, options) != host::Outcome::Done) return false;
    } catch (const host::DocumentFailure& failure) {
        conversation_->ShowFailure(this, QStringLiteral("Save"), failure);
        return false;
    } catch (const std::exception& failure) {
        conversation_->ShowMessage(this, QStringLiteral("Save"),
                                   QStringLiteral("%1: %2").arg(path, QString::fromUtf8(failure.what())));
        return false;
    }
    tabs_->setTabText(tabs_->indexOf(&view), view.DisplayName());
    UpdateState();
    // The viewers tell the file: its name after Save As, its size and time.
    viewers_->UpdateAll();
    return true;
}

bool MainWindow::SaveCurrent() {
    DocumentView* view = currentView();
    if (view == nullptr) return false;
    if (view->document().path().empty()) return SaveCurrentAs();
    return SaveView(*view, view->document().format(), Text(view->document().path()),
                    host::SaveOptions::Remembered);
}

bool MainWindow::SaveCurrentAs() {
    DocumentView* view = currentView();
    if (view == nullptr) return false;
    host::Document& document = view->document();
    const QStringList extensions = FormatExtensions(document.format());
    QString suggested = Text(document.path());
    if (suggested.isEmpty())
        suggested =
            QDir::home().filePath(view->DisplayName() + "." + extensions.value(0, QStringLiteral("img")));
    const std::optional<SaveTarget> target =
        conversation_->AskSaveTarget(this, FormatChoices(), suggested, &document.format());
    if (!target || target->format == nullptr) return false;
    return SaveView(*view, *target->format, target->path, host::SaveOptions::Ask);
}

bool MainWindow::SaveCurrentTo(host::PluginLibrary& format, const QString& path) {
    DocumentView* view = currentView();
    return view != nullptr && SaveView(*view, format, path, host::SaveOptions::Ask);
}

bool MainWindow::MayDrop(DocumentView& view) {
    if (!view.document().modified()) return true;
    tabs_->setCurrentWidget(&view);
    // The switch to the document queued the viewers' updates: they wait
    // until the question and the save that it may ask for are over, so that
    // no progress of theirs covers the question or the format's dialog.
    const ViewerDocks::Hold quiet(*viewers_);
    switch (conversation_->AskUnsaved(this, view.DisplayName())) {
        case UnsavedAnswer::Save:
            return SaveCurrent();
        case UnsavedAnswer::Discard:
            return true;
        case UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

bool MainWindow::CloseCurrent() {
    DocumentView* view = currentView();
    if (view == nullptr || !MayDrop(*view)) return false;
    tabs_->removeTab(tabs_->indexOf(view));
    delete view;
    UpdateState();
    ShownImageChanged();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    for (int index = 0; index < tabs_->count(); ++index) {
        auto* view = qobject_cast<DocumentView*>(tabs_->widget(index));
        if (view != nullptr && !MayDrop(*view)) {
            event->ignore();
            return;
        }
    }
    // The window goes, and the viewers' own windows with it.
    viewers_->WindowClosing();
    event->accept();
    emit closed();
}

bool MainWindow::EditImageProperties() {
    const KeysComeBack keys(*this);
    DocumentView* view = currentView();
    if (view == nullptr) return false;
    try {
        const bool accepted =
            view->document().EditImageProperties(this, view->imageIndex()) == host::Outcome::Done;
        UpdateState();
        return accepted;
    } catch (const host::DocumentFailure& failure) {
        conversation_->ShowFailure(this, QStringLiteral("Image Properties"), failure);
    }
    return false;
}

void MainWindow::EditDefaultProperties(host::PluginLibrary& plugin) {
    const KeysComeBack keys(*this);
    auto edit = plugin.Export<DllEditDefaultPropsFn>("dllEditDefaultProps");
    if (edit == nullptr || edit(this) != -1) return;
    conversation_->ShowFailure(
        this, QStringLiteral("Default Properties"),
        host::DocumentFailure(plugin.path(),
                              "Could not edit the default properties of " + plugin.displayName(),
                              plugin.LastMessage()));
}

// --- what is shown -----------------------------------------------------------

ShownLayer MainWindow::CurrentLayer() const {
    return {componentId_ ? host_.FindComponent(*componentId_) : nullptr, look_};
}

void MainWindow::RefreshCurrent() {
    if (DocumentView* view = currentView()) {
        view->picture().SetZoom(zoom_);
        view->Refresh(CurrentLayer());
    }
}

void MainWindow::SelectImage(int index) {
    DocumentView* view = currentView();
    if (view == nullptr || index < 0 || index >= view->document().imageCount()) return;
    view->SelectImage(index, CurrentLayer());
    UpdateState();
    ShownImageChanged();
}

void MainWindow::SelectComponent(std::optional<int> componentId) {
    if (componentId && host_.FindComponent(*componentId) == nullptr) componentId.reset();
    componentId_ = componentId;
    RefreshCurrent();
    UpdateState();
}

void MainWindow::SetLook(host::ComponentLook look) {
    look_ = look;
    RefreshCurrent();
    UpdateState();
}

void MainWindow::SetZoom(Zoom zoom) {
    zoom_ = zoom;
    RefreshCurrent();
    UpdateState();
}

void MainWindow::UpdateState() {
    DocumentView* view = currentView();
    const bool open = view != nullptr;
    centre_->setCurrentIndex(open ? 1 : 0);
    for (QAction* action : {saveAction_, saveAsAction_, closeAction_, propertiesAction_})
        action->setEnabled(open);
    for (QAction* action : processMenu_->actions())
        if (action != allImagesAction_ && !action->isSeparator()) action->setEnabled(open);

    // The image switcher.
    const int images = open ? view->document().imageCount() : 0;
    const int shown = open ? view->imageIndex() : 0;
    imageSwitcher_->clear();
    for (int index = 0; index < images; ++index)
        imageSwitcher_->addItem(QStringLiteral("Image %1 of %2: %3")
                                    .arg(index + 1)
                                    .arg(images)
                                    .arg(DescribeImage(view->document().image(index))));
    if (images == 0) imageSwitcher_->addItem(QStringLiteral("No image"));
    imageSwitcher_->setCurrentIndex(shown);
    imageSwitcher_->setEnabled(images > 1);
    previousImageAction_->setEnabled(images > 1 && shown > 0);
    nextImageAction_->setEnabled(images > 1 && shown + 1 < images);
    allImagesAction_->setEnabled(images > 1);

    // The layer.
    const int componentIndex = componentId_ ? componentSwitcher_->findData(*componentId_) : 0;
    componentSwitcher_->setCurrentIndex(std::max(componentIndex, 0));
    componentSwitcher_->setEnabled(open);
    for (QAction* action : componentGroup_->actions()) {
        const QVariant id = action->data();
        action->setChecked(componentId_ ? id.isValid() && id.toInt() == *componentId_ : !id.isValid());
    }
    componentMenu_->setEnabled(open);
    tintedAction_->setChecked(look_.tinted);
    invertedAction_->setChecked(look_.inverted);
    tintedAction_->setEnabled(open && componentId_.has_value());
    invertedAction_->setEnabled(open && componentId_.has_value());
    fitAction_->setChecked(zoom_ == Zoom::Fit);
    actualAction_->setChecked(zoom_ == Zoom::Actual);

    // Title and status.
    if (open) {
        tabs_->setTabText(tabs_->currentIndex(),
                          view->DisplayName() + (view->document().modified() ? "*" : ""));
        setWindowTitle(QStringLiteral("%1[*] \u2014 %2").arg(view->DisplayName(), kApplicationName));
        setWindowModified(view->document().modified());
        formatLabel_->setText(Text(view->document().format().displayName()));
        sizeLabel_->setText(DescribeImage(view->shownPlanes()) +
                            (view->previewShown() ? QStringLiteral(" (preview)") : QString()));
        zoomLabel_->setText(QStringLiteral("%1%2%")
                                .arg(zoom_ == Zoom::Fit ? QStringLiteral("Fit ") : QString())
                                .arg(qRound(view->picture().shownScale() * kPercent)));
    } else {
        setWindowTitle(kApplicationName);
        setWindowModified(false);
        formatLabel_->clear();
        sizeLabel_->clear();
        zoomLabel_->clear();
    }
}

void MainWindow::ShownImageChanged() {
    if (viewers_ != nullptr) viewers_->UpdateAll();  // none while the window goes
}

void MainWindow::OnImageChanged(int, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                                host::HostImage* alpha) {
    DocumentView* view = currentView();
    if (view == nullptr) return;
    // A notice that names no plane withdraws the preview.
    const bool withdrawn = colour == nullptr && alpha == nullptr;
    if (previewRun_ != nullptr && (withdrawn || previewRun_->Writes(colour) || previewRun_->Writes(alpha))) {
        if (withdrawn || colourChanged || alphaChanged)
            view->SetPreview(withdrawn ? std::nullopt : std::optional<ImagePlanes>(previewRun_->Result()),
                             CurrentLayer());
    } else if (withdrawn || view->Shows(colour) || view->Shows(alpha)) {
        // A change to the shown image itself: show it afresh.
        view->Refresh(CurrentLayer());
    } else {
        return;
    }
    UpdateState();
    ShownImageChanged();
}

void MainWindow::OnViewerUpdateRequested(host::PluginLibrary* plugin, int viewerId) {
    if (plugin != nullptr) viewers_->RequestUpdate(*plugin, viewerId);
}

void MainWindow::OnComponentStored(int componentId, host::HostImage* image) {
    if (activeRun_ != nullptr && activeRun_->Writes(image)) activeRun_->NoteStoredComponent(componentId);
}

// --- processors and viewers --------------------------------------------------

ViewerDock* MainWindow::OpenViewer(host::PluginLibrary& viewer) {
    ViewerDock* dock = viewers_->Open(viewer);
    if (dock == nullptr)
        conversation_->ShowMessage(
            this, QStringLiteral("View"),
            QStringLiteral("%1 could not show a view of the image.%2")
                .arg(Text(viewer.displayName()), viewer.LastMessage().empty()
                                                     ? QString()
                                                     : QStringLiteral("\n") + Text(viewer.LastMessage())));
    return dock;
}

void MainWindow::ShowProcessFailure(host::PluginLibrary& processor, DocumentView& view,
                                    const std::string& action, const std::string& message) {
    conversation_->ShowFailure(this, Text(processor.displayName()),
                               host::DocumentFailure(view.DisplayName().toStdString(), action, message));
}

bool MainWindow::RunProcessor(host::PluginLibrary& processor, bool allImages) {
    const KeysComeBack keys(*this);
    DocumentView* view = currentView();
    if (view == nullptr || activeRun_ != nullptr) return false;
    host::Document& document = view->document();
    const int shown = view->imageIndex();
    const bool keep = allImages && document.imageCount() > 1;
    ProcessorRun run(host_, processor, document.image(shown));
    int result = -1;
    {
        const RunPointer active(activeRun_, run);
        const RunPointer previewed(previewRun_, run);
        result = run.Process(this, keep);
    }
    ui_->CloseLeftProgress();
    // Commit gives what the window showed: a result that was withdrawn (the
    // settings changed after the Apply, or the Apply failed) is not taken,
    // and neither is it repeated on the other images.
    const bool resultShown = view->previewShown();
    view->SetPreview(std::nullopt, CurrentLayer());
    bool committed = false;
    if (result == 1 && resultShown) {
        std::string reason;
        committed = run.CommitTo(document.image(shown), reason);
        if (!committed) ShowProcessFailure(processor, *view, reason, {});
    } else if (result != 0 && result != 1) {
        ShowProcessFailure(processor, *view, "Could not process image " + std::to_string(shown + 1),
                           processor.LastMessage());
    }
    if (run.keptDialog() != nullptr) {
        if (committed)
            ProcessFurtherImages(processor, *view, run.keptDialog());
        else
            processor.FinishKeptDialog(run.keptDialog());
    }
    if (committed) document.SetModified(true);
    view->Refresh(CurrentLayer());
    UpdateState();
    ShownImageChanged();
    return committed;
}

bool MainWindow::ProcessFurtherImages(host::PluginLibrary& processor, DocumentView& view, void* keptDialog) {
    // Finished however the repeats end, an exception included.
    struct Finish {
        host::PluginLibrary& processor;
        void* dialog;
        ~Finish() { processor.FinishKeptDialog(dialog); }
    } finish{processor, keptDialog};
    host::Document& document = view.document();
    bool committed = false;
    for (int index = 0; index < document.imageCount(); ++index) {
        if (index == view.imageIndex()) continue;
        ProcessorRun run(host_, processor, document.image(index));
        int result = -1;
        {
            const RunPointer active(activeRun_, run);
            result = run.ProcessNext(keptDialog);
        }
        ui_->CloseLeftProgress();
        std::string reason;
        if (result != 1) {
            ShowProcessFailure(processor, view, "Could not process image " + std::to_string(index + 1),
                               processor.LastMessage());
            break;
        }
        if (!run.CommitTo(document.image(index), reason)) {
            ShowProcessFailure(processor, view, reason, {});
            break;
        }
        committed = true;
    }
    return committed;
}

int RunUntilClosed(MainWindow& window) {
    // The program ends with its window, also when a plug-in keeps a window
    // of its own up: Qt's quit would first ask that window to close, and a
    // window that refuses (the spectrum's settings window ignores a close,
    // as it ignores Escape) would keep the loop going.
    const QMetaObject::Connection ends = QObject::connect(
        &window, &MainWindow::closed, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const int status = QApplication::exec();
    QObject::disconnect(ends);
    return status;
}

}  // namespace qorv::studio
