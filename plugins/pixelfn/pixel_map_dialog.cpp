#include "plugins/pixelfn/pixel_map_dialog.h"

#include "framework/core/processor_plugin.h"
#include "platform/message_box.h"
#include "platform/numbers.h"
#include "plugins/pixelfn/create_pixel_map_dialog.h"
#include "plugins/pixelfn/resource.h"
#include "ui_pixel_map_dialog.h"

#include <qorv/sample.h>

#include <stdexcept>

namespace qorv::pixelfn {

using namespace pixelfn_ids;

namespace {

const ProcessorDialogIds kBaseIds = QORV_PROCESSOR_DIALOG_IDS(pixelfn_ids);

DefinitionFileTexts FileTexts() {
    return {QString::fromUtf8(kNewFunctionName),
            "pmf",
            QStringLiteral("Save Pixel Map"),
            QStringLiteral("Enter a name for this pixel map:"),
            QStringLiteral("A mapping with the same name currently exists.\nDo you wish to overwrite it?"),
            QStringLiteral("Unable to save pixel mapping file"),
            QStringLiteral("Are you sure you want to delete\nthis pixel mapping file?"),
            QStringLiteral("Unable to delete the pixel mapping file"),
            QStringLiteral("The current pixel map has been modified.\nDo you wish to save it?")};
}

constexpr const char* kProgressText = "Applying pixel mapping";

}  // namespace

CPixelMapDialog::CPixelMapDialog(QWidget* parent, bool keepDialog, ImageHandle sourceImage,
                                 ImageHandle workingImage)
    : CProcessorDialog(kBaseIds, parent, sourceImage, workingImage),
      ui_(std::make_unique<Ui::PixelMapDialog>()),
      keepDialog_(keepDialog),
      component_(Host()),
      files_(FileTexts()) {
    ui_->setupUi(this);
    cumulative_ = false;
    AttachControls(ProcessorControlsOf(*ui_));
    const DialogMessageMap map = QORV_DIALOG_MESSAGE_MAP();
    files_.Attach(ui_->fileCombo, this);
    files_.AttachButtons(kFileCombo,
                         {{ui_->editButton, kEditButton, kIconEdit, "Edit Mapping Function"},
                          {ui_->saveButton, kSaveButton, kIconSave, "Save Mapping Function"},
                          {ui_->deleteButton, kDeleteButton, kIconDelete, "Delete Mapping Function"}});
    files_.Connect(
        map, {[this] { OnLoad(); }, [this] { OnEdit(); }, [this] { OnSave(); }, [this] { OnDelete(); }});
    MapClick(ui_->applyButton, [this] { OnApply(); });
    boundary_.AttachForm(*ui_, QORV_BOUNDARY_BUTTON_IDS(pixelfn_ids));
    boundary_.Connect(map, [this] { OnBoundaryChanged(); });
    sliders_.AttachForm(*ui_, kVariableLabels, kVariableSliders, kVariableEdits);
}

CPixelMapDialog::~CPixelMapDialog() = default;

std::unique_ptr<CHistogramGraph> CPixelMapDialog::CreateGraph() {
    return std::make_unique<CPixelMapPreview>(levels_);
}

void CPixelMapDialog::DoDataExchange(DataExchange& exchange) {
    CProcessorDialog::DoDataExchange(exchange);
    files_.DoDataExchange(exchange);
    boundary_.DoDataExchange(exchange);
    sliders_.DoDataExchange(exchange);
}

void CPixelMapDialog::OnInitDialog() {
    CProcessorDialog::OnInitDialog();
    if (keepDialog_) ui_->cumulativeToggle->hide();
    ExtractComponent();
    files_.OnInitDialog(CurrentProcessorConfig().folder);
    boundary_.OnInitDialog();
    mapping().SetBoundary(static_cast<int>(boundary_.mode()), BoundarySample());
    // The graph, and with it the mapping, exists from here on.
    sliders_.Connect(QORV_DIALOG_MESSAGE_MAP(), mapping().function.variables,
                     [this](int row, double value) { SetVariableValue(row, value); });
    sliders_.OnInitDialog();
    UpdateVariableRows(false);
    UpdateButtons();
}

Sample CPixelMapDialog::BoundarySample() const {
    return UnitToSample(boundary_.constant());
}

ValueWindow CPixelMapDialog::Window(int levels, int low, int high) const {
    return {static_cast<double>(low) / levels, static_cast<double>(high + 1) / levels};
}

void CPixelMapDialog::ExtractComponent() {
    if (FindChannel(currentComponent_) == nullptr || Host().extractComponent == nullptr) return;
    Host().extractComponent(currentComponent_, cumulative_ ? workingImage_ : sourceImage_, 0,
                            component_.handle());
}

void CPixelMapDialog::UpdateButtons() {
    files_.EnableButtons(modified_);
    ui_->applyButton->setEnabled(!mapping().function.Source(kPerPixel).empty());
}

void CPixelMapDialog::UpdateVariableRows(bool show) {
    sliders_.Show(mapping().function.variables, show);
}

bool CPixelMapDialog::RefreshPreview(bool allComponents) {
    // The prescan and the 257 points of the curve are one wait for the
    // person: together they have the preview's time.
    JobTimeBudget job(exprlang::kPreviewTimeLimit);
    mapping().PreviewPrescan(component_.handle(), currentComponent_, Window(levels_, zoneLow_, zoneHigh_),
                             &job);
    const bool finished = mapping().EvaluationError().empty() && preview().UpdateCurve(job);
    if (!finished) GiveUpMapping(std::string(mapping().EvaluationError()));
    RefreshHistograms(allComponents);
    graph_->update();
    return finished;
}

// As after a compile error: the new mapping stands in the given-up one's
// place, with its line selected, so that nothing (Delete among them) acts
// on the file that was left.
void CPixelMapDialog::GiveUpMapping(const std::string& message) {
    ShowMessage(this, QString::fromStdString(message));
    SelectNewFunction();
}

void CPixelMapDialog::WithdrawApplied() {
    if (WithdrawPreview(applied_)) RefreshPreview(true);
}

bool CPixelMapDialog::CompileAndRefresh(bool flagModified) {
    int failedKind = -1;
    if (mapping().CompileAll(component_.handle(), currentComponent_, true, static_cast<int>(boundary_.mode()),
                             BoundarySample(), &failedKind)) {
        modified_ = flagModified;
        if (!RefreshPreview(true)) return false;
        UpdateVariableRows(true);
        UpdateButtons();
        return true;
    }
    ShowMessage(this, QStringLiteral("Compile error in '%1':\n%2")
                          .arg(QString::fromUtf8(PassElementName(failedKind)),
                               QString::fromStdString(mapping().CompileError(failedKind))));
    // A mapping that did not compile is never applied: the new one stands in
    // its place, with its line, its rows and its buttons.
    SelectNewFunction();
    return false;
}

void CPixelMapDialog::SelectNewFunction() {
    files_.SelectNew();
    mapping().ResetToNew();
    mapping().SetBoundary(static_cast<int>(boundary_.mode()), BoundarySample());
    modified_ = false;
    WithdrawApplied();
    UpdateVariableRows(false);
    RefreshPreview(false);
    UpdateButtons();
}

void CPixelMapDialog::QuerySaveModified() {
    files_.QuerySaveModified(modified_, [this] { OnSave(); });
}

void CPixelMapDialog::OnLoad() {
    QuerySaveModified();
    if (!files_.HasSelection()) {
        SelectNewFunction();
        return;
    }
    const std::string selected = files_.SelectedName();
    mapping().ResetToNew();
    mapping().SetBoundary(static_cast<int>(boundary_.mode()), BoundarySample());
    if (files_.IsNewSelected()) {
        files_.MarkSelectedLoaded();
        modified_ = false;
        WithdrawApplied();
        UpdateVariableRows(false);
        RefreshPreview(false);
        UpdateButtons();
        return;
    }
    std::string error;
    if (!mapping().LoadFile(CurrentProcessorConfig().folder, selected, error)) {
        ShowMessage(this,
                    QStringLiteral("Unable to load pixel map file!\n%1").arg(QString::fromStdString(error)));
        SelectNewFunction();
        return;
    }
    files_.MarkSelectedLoaded();
    WithdrawApplied();
    CompileAndRefresh(false);
}

void CPixelMapDialog::OnEdit() {
    QuerySaveModified();
    PixelMapFunction edited = mapping().function;
    SelectNewFunction();
    while (true) {
        CCreatePixelMapDialog editor(edited, this);
        if (editor.DoModal() != kIdOk) return;
        mapping().function = edited;
        if (CompileAndRefresh(true)) return;
    }
}

void CPixelMapDialog::OnSave() {
    const std::string current = mapping().function.name;
    if (!files_.Save(CurrentProcessorConfig().folder, current, [this](const std::string& name) {
            return mapping().SaveFile(CurrentProcessorConfig().folder, name);
        }))
        return;
    modified_ = false;
    UpdateButtons();
}

void CPixelMapDialog::OnDelete() {
    if (files_.Delete(CurrentProcessorConfig().folder, mapping().function.name)) SelectNewFunction();
}

void CPixelMapDialog::OnBoundaryChanged() {
    // The natives take the new handling at once: Apply does what the
    // buttons show.
    mapping().SetBoundary(static_cast<int>(boundary_.mode()), BoundarySample());
    // The curve reads the image through the natives: it is drawn again.
    RefreshPreview(WithdrawPreview(applied_));
}

bool CPixelMapDialog::OnHScrollHook(int /*action*/, int position, QAbstractSlider* slider) {
    const int row = sliders_.RowOf(slider);
    if (row < 0) return false;
    SetVariableValue(row, sliders_.OnSlider(mapping().function.variables, row, position));
    return true;
}

void CPixelMapDialog::SetVariableValue(int row, double value) {
    mapping().function.variables[row].value = value;
    mapping().DeclareVariables();
    RefreshPreview(false);
}

void CPixelMapDialog::OnChannelChanged(int /*previousId*/) {
    WithdrawApplied();
    ExtractComponent();
    RefreshPreview(false);
}

void CPixelMapDialog::OnZonesChanged() {
    SetChangesPending(false, false);
    WithdrawApplied();
}

void CPixelMapDialog::OnApply() {
    if (FindChannel(currentComponent_) == nullptr) return;
    applySettings_ = {levels_, zoneLow_, zoneHigh_, currentComponent_};
    if (!ApplyToImage(true, sourceImage_, workingImage_)) {
        if (!mapping().EvaluationError().empty())
            ShowError(this, QString::fromStdString(mapping().EvaluationError()));
        applied_ = false;
        // The curve's prescan reads the component of the image as it is now.
        ExtractComponent();
        ApplyFailed();
        return;
    }
    RefreshHistograms(true);
    UpdateButtons();
    ui_->commitButton->setEnabled(true);
}

bool CPixelMapDialog::ApplyToImage(bool doColour, ImageHandle source, ImageHandle destination) {
    if (!doColour) return true;
    const HostServices& host = Host();
    const ValueWindow window = Window(applySettings_.levels, applySettings_.zoneLow, applySettings_.zoneHigh);
    const ImageHandle read = cumulative_ ? destination : source;
    // Every way out of a failed Apply leaves the source in the destination.
    auto restore = [&] {
        RestoreSource(source, destination);
        return false;
    };
    ImageSize size;
    if (!GetImageSize(host, read, size)) return restore();
    // The mapping always reads the component of the image being processed.
    if (host.extractComponent == nullptr ||
        host.extractComponent(applySettings_.component, read, 0, component_.handle()) == 0)
        return restore();
    std::unique_ptr<WrappedBuffer<RgbSample>> staging;
    ImageHandle target = destination;
    if (cumulative_) {
        staging = std::make_unique<WrappedBuffer<RgbSample>>(host);
        if (!staging->ok()) return restore();
        target = staging->handle();
    }
    if (host.copyColorImage == nullptr || host.copyColorImage(read, 0, target) == 0) return restore();
    ProgressScope progress(host, HostCookieValue());
    progress.Begin(mapping().Present(kPrePixel) ? 2 * size.height : size.height, "", kProgressText);
    if (!mapping().ApplyChannel(component_.handle(), target, applySettings_.component, window)) {
        restore();
        progress.End();
        return false;
    }
    if (cumulative_) {
        host.copyColorImage(target, 0, destination);
        host.extractComponent(applySettings_.component, destination, 0, component_.handle());
    }
    progress.End();
    if (host.imageChanged != nullptr) host.imageChanged(0, 1, 0, destination, nullptr);
    applied_ = true;
    return true;
}

bool CPixelMapDialog::ReapplyToImage(bool doColour, bool /*doAlpha*/, ImageHandle srcColour,
                                     ImageHandle /*srcAlpha*/, ImageHandle dstColour,
                                     ImageHandle /*dstAlpha*/) {
    if (ApplyToImage(doColour, srcColour, dstColour)) return true;
    // No dialog is shown in a repeat: the words of a program that was
    // given up go to the last message, as the kernel's do.
    if (!mapping().EvaluationError().empty()) throw std::runtime_error(mapping().EvaluationError());
    return false;
}

void CPixelMapDialog::OnOK() {
    QuerySaveModified();
    CProcessorDialog::OnOK();
}

void CPixelMapDialog::OnCancel() {
    QuerySaveModified();
    CProcessorDialog::OnCancel();
}

}  // namespace qorv::pixelfn
