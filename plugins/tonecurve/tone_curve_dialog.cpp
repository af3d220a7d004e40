#include "plugins/tonecurve/tone_curve_dialog.h"

#include "framework/core/host_guards.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/button_looks.h"
#include "platform/message_box.h"
#include "plugins/tonecurve/create_tone_curve_dialog.h"
#include "plugins/tonecurve/resource.h"
#include "ui_tone_curve_dialog.h"

namespace qorv::tonecurve {

using namespace tonecurve_ids;

namespace {

const ProcessorDialogIds kBaseIds = QORV_PROCESSOR_DIALOG_IDS(tonecurve_ids);

DefinitionFileTexts FileTexts() {
    return {QString::fromUtf8(kNewMappingName),
            "hmf",
            QStringLiteral("Save Histogram Map"),
            QStringLiteral("Enter a name for this histogram map:"),
            QStringLiteral("A mapping with the same name currently exists.\nDo you wish to overwrite it?"),
            QStringLiteral("Unable to save histogram mapping file"),
            QStringLiteral("Are you sure you want to delete\nthis histogram mapping file?"),
            QStringLiteral("Unable to delete the histogram mapping file"),
            QStringLiteral("The current histogram map has been modified.\nDo you wish to save it?")};
}

constexpr const char* kProgressText = "Applying histogram mapping function";

}  // namespace

CToneCurveDialog::CToneCurveDialog(QWidget* parent, bool keepDialog, ImageHandle sourceImage,
                                   ImageHandle workingImage)
    : CProcessorDialog(kBaseIds, parent, sourceImage, workingImage),
      ui_(std::make_unique<Ui::ToneCurveDialog>()),
      keepDialog_(keepDialog),
      files_(FileTexts()) {
    ui_->setupUi(this);
    cumulative_ = false;
    AttachControls(ProcessorControlsOf(*ui_));
    files_.Attach(ui_->fileCombo, this);
    files_.AttachButtons(kFileCombo,
                         {{ui_->editButton, kEditButton, kIconEdit, "Edit Mapping Function"},
                          {ui_->saveButton, kSaveButton, kIconSave, "Save Mapping Function"},
                          {ui_->deleteButton, kDeleteButton, kIconDelete, "Delete Mapping Function"}});
    files_.Connect(QORV_DIALOG_MESSAGE_MAP(), {[this] { OnLoad(); }, [this] { OnEdit(); },
                                               [this] { OnSave(); }, [this] { OnDelete(); }});
    MapClick(ui_->applyButton, [this] { OnApply(); });
    MapClick(ui_->addPointButton, [this] { OnAddPoint(); });
    MapClick(ui_->deletePointButton, [this] { OnDeletePoint(); });
    MapClick(ui_->nextPointButton, [this] { OnNextPoint(1); });
    MapClick(ui_->previousPointButton, [this] { OnNextPoint(-1); });
    MapClick(ui_->moveLeftButton, [this] { MovePointBy(-1, 0); });
    MapClick(ui_->moveRightButton, [this] { MovePointBy(1, 0); });
    MapClick(ui_->moveDownButton, [this] { MovePointBy(0, -1); });
    MapClick(ui_->moveUpButton, [this] { MovePointBy(0, 1); });
    sliders_.AttachForm(*ui_, kVariableLabels, kVariableSliders, kVariableEdits);
}

CToneCurveDialog::~CToneCurveDialog() = default;

std::unique_ptr<CHistogramGraph> CToneCurveDialog::CreateGraph() {
    return std::make_unique<CToneCurveEditor>(levels_);
}

void CToneCurveDialog::DoDataExchange(DataExchange& exchange) {
    CProcessorDialog::DoDataExchange(exchange);
    const std::pair<QWidget*, int> controls[] = {
        {ui_->addPointButton, kAddPointButton},   {ui_->deletePointButton, kDeletePointButton},
        {ui_->nextPointButton, kNextPointButton}, {ui_->previousPointButton, kPreviousPointButton},
        {ui_->moveLeftButton, kMoveLeftButton},   {ui_->moveRightButton, kMoveRightButton},
        {ui_->moveDownButton, kMoveDownButton},   {ui_->moveUpButton, kMoveUpButton},
    };
    for (const auto& [control, id] : controls)
        exchange.Control(control, id);
    files_.DoDataExchange(exchange);
    sliders_.DoDataExchange(exchange);
}

void CToneCurveDialog::OnInitDialog() {
    CProcessorDialog::OnInitDialog();
    if (keepDialog_) ui_->cumulativeToggle->hide();
    curve().step = 1.0 / levels_;
    // One pixel of mouse movement is one step; screen y grows downwards.
    editor().dragCallback = [this](int dx, int dy) { Guard([&] { MovePointBy(dx, -dy); }); };
    editor().clickCallback = [this](int x, int y) { Guard([&] { OnGraphClick(x, y); }); };
    SetButtonLooks({{ui_->addPointButton, "Add Point", kIconAddPoint},
                    {ui_->deletePointButton, "Delete Point", kIconDeletePoint},
                    {ui_->nextPointButton, "Move to Next Point", kIconNextPoint},
                    {ui_->previousPointButton, "Move to Previous Point", kIconPreviousPoint},
                    {ui_->moveLeftButton, "Move Point Left", kIconMoveLeft},
                    {ui_->moveRightButton, "Move Point Right", kIconMoveRight},
                    {ui_->moveDownButton, "Move Point Down", kIconMoveDown},
                    {ui_->moveUpButton, "Move Point Up", kIconMoveUp}});
    files_.OnInitDialog(CurrentProcessorConfig().folder);
    if (const ChannelInfo* first = FirstSelectedChannel()) savedHistogram_ = first->histogram;
    // The graph, and with it the curve, exists from here on.
    sliders_.Connect(QORV_DIALOG_MESSAGE_MAP(), curve().variables,
                     [this](int row, double value) { SetVariableValue(row, value); });
    sliders_.OnInitDialog();
    UpdateButtons();
    UpdateVariableRows(false);
    EnableApply(changesPending_ || cumulative_);
}

void CToneCurveDialog::EnableApply(bool enable) {
    ui_->applyButton->setEnabled(enable);
}

void CToneCurveDialog::UpdateButtons() {
    const ToneCurve& edited = curve();
    const bool inner = edited.selection > 0 && edited.selection + 1 < edited.points.size();
    ui_->addPointButton->setEnabled(edited.CanAddPoint());
    ui_->deletePointButton->setEnabled(inner);
    ui_->moveLeftButton->setEnabled(inner);
    ui_->moveRightButton->setEnabled(inner);
    files_.EnableButtons(modified_);
    graph_->update();
}

void CToneCurveDialog::UpdateVariableRows(bool show) {
    sliders_.Show(curve().variables, show);
}

void CToneCurveDialog::ShowMappedHistogram() {
    ChannelInfo* channel = FindChannel(currentComponent_);
    if (channel == nullptr) return;
    if (!savedHistogram_.bins.empty())
        curve().MapHistogram(savedHistogram_.bins, channel->histogram, static_cast<unsigned>(zoneLow_),
                             static_cast<unsigned>(zoneHigh_));
    changesPending_ = true;
    graph_->update();
}

void CToneCurveDialog::RefreshHistogramsPlain(bool allComponents) {
    RefreshHistograms(allComponents);
    changesPending_ = false;
}

void CToneCurveDialog::WithdrawApplied() {
    WithdrawPreview(applied_);
}

void CToneCurveDialog::SetChangesPending(bool pending, bool allComponents) {
    CProcessorDialog::SetChangesPending(pending, allComponents);
    EnableApply(changesPending_ || cumulative_);
}

bool CToneCurveDialog::CompileFunction() {
    program_.SetSource(curve().text.c_str());
    curve().DeclareVariablesAtMidpoint(program_);
    if (program_.Compile()) return true;
    ShowMessage(this, QString::fromStdString(program_.CompileError()));
    return false;
}

// The points are drawn while the person waits: all of them together have
// the preview's time, and a function that does not finish within it is
// given up as one that does not compile.
bool CToneCurveDialog::BuildPoints() {
    JobTimeBudget job(exprlang::kPreviewTimeLimit);
    std::string error;
    if (curve().BuildFromFunction(program_, curve(), &error, &job)) return true;
    ShowError(this, QString::fromStdString(error));
    SelectNewMapping();
    return false;
}

bool CToneCurveDialog::AfterFunctionChange(bool flagModified) {
    if (!CompileFunction()) {
        SelectNewMapping();
        return false;
    }
    modified_ = flagModified;
    if (!curve().text.empty()) {
        if (!BuildPoints()) return false;
    }
    curve().selection = 0;
    ShowMappedHistogram();
    UpdateButtons();
    UpdateVariableRows(true);
    EnableApply(true);
    return true;
}

void CToneCurveDialog::SelectNewMapping() {
    WithdrawApplied();
    curve().Reset();
    modified_ = false;
    RefreshHistogramsPlain(true);
    files_.SelectNew();
    UpdateButtons();
    UpdateVariableRows(false);
    EnableApply(cumulative_);
}

void CToneCurveDialog::QuerySaveModified() {
    files_.QuerySaveModified(modified_, [this] { OnSave(); });
}

void CToneCurveDialog::AfterPointEdit() {
    modified_ = true;
    ShowMappedHistogram();
    UpdateButtons();
    // The edit removed the function and its variables.
    UpdateVariableRows(false);
    EnableApply(true);
}

void CToneCurveDialog::MovePointBy(int dx, int dy) {
    if (curve().MovePoint(dx, dy)) AfterPointEdit();
}

void CToneCurveDialog::OnAddPoint() {
    curve().AddPoint();
    AfterPointEdit();
}

void CToneCurveDialog::OnDeletePoint() {
    curve().DeletePoint();
    AfterPointEdit();
}

void CToneCurveDialog::OnNextPoint(int direction) {
    ToneCurve& edited = curve();
    const auto count = static_cast<std::uint32_t>(edited.points.size());
    if (count == 0) return;
    edited.selection =
        direction > 0 ? (edited.selection + 1) % count : (edited.selection + count - 1) % count;
    UpdateButtons();
}

void CToneCurveDialog::OnGraphClick(int x, int y) {
    const int nearest = editor().FindNearestPoint(x, y);
    if (nearest >= 0) curve().selection = static_cast<std::uint32_t>(nearest);
    UpdateButtons();
}

void CToneCurveDialog::OnLoad() {
    QuerySaveModified();
    if (!files_.HasSelection() || files_.IsNewSelected()) {
        SelectNewMapping();
        return;
    }
    std::string error;
    if (!curve().LoadFile(CurrentProcessorConfig().folder, files_.SelectedName(), error)) {
        ShowMessage(this, QString::fromStdString(error));
        SelectNewMapping();
        return;
    }
    files_.MarkSelectedLoaded();
    WithdrawApplied();
    RefreshHistogramsPlain(true);
    AfterFunctionChange(false);
}

void CToneCurveDialog::OnEdit() {
    QuerySaveModified();
    MappingFunction definition = curve();
    const std::vector<CurvePoint> openedPoints = curve().points;
    SelectNewMapping();
    while (true) {
        CCreateToneCurveDialog editorDialog(definition, this);
        if (editorDialog.DoModal() != kIdOk) return;
        static_cast<MappingFunction&>(curve()) = definition;
        // Without a function the curve keeps the points it was opened on.
        if (definition.text.empty()) {
            curve().points = openedPoints;
            curve().pointCount = static_cast<std::uint32_t>(openedPoints.size());
        }
        if (AfterFunctionChange(true)) return;
        curve().Reset();
    }
}

void CToneCurveDialog::OnSave() {
    const std::string current = curve().name;
    if (!files_.Save(CurrentProcessorConfig().folder, current, [this](const std::string& name) {
            return curve().SaveFile(CurrentProcessorConfig().folder, name);
        }))
        return;
    modified_ = false;
    UpdateButtons();
}

void CToneCurveDialog::OnDelete() {
    if (files_.Delete(CurrentProcessorConfig().folder, curve().name)) SelectNewMapping();
}

bool CToneCurveDialog::OnHScrollHook(int /*action*/, int position, QAbstractSlider* slider) {
    const int row = sliders_.RowOf(slider);
    if (row < 0) return false;
    SetVariableValue(row, sliders_.OnSlider(curve().variables, row, position));
    return true;
}

void CToneCurveDialog::SetVariableValue(int row, double value) {
    // The program's variable moves; the definition keeps its stored value.
    program_.GetEnvironment()->SetVariableByName(curve().variables[row].name.c_str(), value);
    if (!BuildPoints()) return;
    ShowMappedHistogram();
    graph_->update();
    EnableApply(true);
}

void CToneCurveDialog::FollowComponent() {
    WithdrawApplied();
    RefreshHistogramsPlain(true);
    if (const ChannelInfo* channel = FindChannel(currentComponent_)) {
        savedHistogram_ = channel->histogram;
        ShowMappedHistogram();
        EnableApply(true);
    }
}

void CToneCurveDialog::OnChannelChanged(int /*previousId*/) {
    FollowComponent();
}

void CToneCurveDialog::OnZonesChanged() {
    SetChangesPending(false, false);
    FollowComponent();
}

void CToneCurveDialog::OnApply() {
    if (!changesPending_ || FindChannel(currentComponent_) == nullptr) return;
    applySettings_ = {levels_, zoneLow_, zoneHigh_, currentComponent_};
    if (!ApplyToImage(true, sourceImage_, workingImage_)) {
        // The working image holds the source again; the curve's preview
        // starts from it, as before any Apply.
        applied_ = false;
        ApplyFailed();
        if (const ChannelInfo* channel = FindChannel(currentComponent_)) {
            savedHistogram_ = channel->histogram;
            ShowMappedHistogram();
        }
        return;
    }
    applied_ = true;
    RefreshHistogramsPlain(true);
    if (const ChannelInfo* channel = FindChannel(currentComponent_); cumulative_ && channel != nullptr) {
        savedHistogram_ = channel->histogram;
        ShowMappedHistogram();
    }
    UpdateButtons();
    EnableApply(cumulative_);
    ui_->commitButton->setEnabled(true);
}

bool CToneCurveDialog::ApplyToImage(bool doColour, ImageHandle source, ImageHandle destination) {
    if (!doColour) return true;
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, destination, size)) {
        RestoreSource(source, destination);
        return false;
    }
    ProgressScope progress(host, HostCookieValue());
    progress.Begin(size.height, "", kProgressText);
    const double low = static_cast<double>(applySettings_.zoneLow) / applySettings_.levels;
    const double high = static_cast<double>(applySettings_.zoneHigh + 1) / applySettings_.levels;
    // Its storage is kept from one Apply to the next, repeats included.
    if (!curve().ApplyToChannel(cumulative_ ? destination : source, destination, applySettings_.component,
                                low, high, &work_)) {
        RestoreSource(source, destination);
        return false;
    }
    progress.End();
    if (host.imageChanged != nullptr) host.imageChanged(0, 1, 0, destination, nullptr);
    return true;
}

bool CToneCurveDialog::ReapplyToImage(bool doColour, bool /*doAlpha*/, ImageHandle srcColour,
                                      ImageHandle /*srcAlpha*/, ImageHandle dstColour,
                                      ImageHandle /*dstAlpha*/) {
    return ApplyToImage(doColour, srcColour, dstColour);
}

void CToneCurveDialog::OnOK() {
    QuerySaveModified();
    CProcessorDialog::OnOK();
}

void CToneCurveDialog::OnCancel() {
    QuerySaveModified();
    CProcessorDialog::OnCancel();
}

}  // namespace qorv::tonecurve
