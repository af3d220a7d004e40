#include "plugins/convolve/kernel_processing_dialog.h"

#include "framework/core/processor_plugin.h"
#include "platform/edit_text.h"
#include "platform/message_box.h"
#include "plugins/convolve/kernel_compile.h"
#include "plugins/convolve/kernel_editor_dialog.h"
#include "plugins/convolve/resource.h"
#include "ui_kernel_processing_dialog.h"

#include <QRegularExpressionValidator>

#include <cstdlib>
#include <stdexcept>

namespace qorv {

using namespace convolve_ids;

namespace {

const ProcessorDialogIds kBaseIds = QORV_PROCESSOR_DIALOG_IDS(convolve_ids);

DefinitionFileTexts KernelFileTexts() {
    return {QString::fromUtf8(kNewKernelName),
            kKernelExtension,
            QStringLiteral("Save Kernel"),
            QStringLiteral("Enter a name for this kernel:"),
            QStringLiteral("A kernel with the same name currently exists.\nDo you wish to overwrite it?"),
            QStringLiteral("Unable to save kernel file"),
            QStringLiteral("Are you sure you want to delete\nthis kernel file?"),
            QStringLiteral("Unable to delete the kernel file"),
            QStringLiteral("The current kernel has been modified.\nDo you wish to save it?")};
}

constexpr int kSmallestSliderSize = 3;
constexpr int kSizeTick = 2;
constexpr char kConstantFormat = 'g';

const std::string& Folder() {
    return CurrentProcessorConfig().folder;
}

}  // namespace

CKernelProcessingDialog::CKernelProcessingDialog(QWidget* parent, bool keepDialog, ImageHandle sourceImage,
                                                 ImageHandle workingImage)
    : CProcessorDialog(kBaseIds, parent, sourceImage, workingImage),
      ui_(std::make_unique<Ui::KernelProcessingDialog>()),
      keepDialog_(keepDialog),
      files_(KernelFileTexts()),
      boundary_(kConstantFormat) {
    ui_->setupUi(this);
    cumulative_ = false;
    AttachControls(ProcessorControlsOf(*ui_));
    files_.Attach(ui_->kernelCombo, this);
    files_.AttachButtons(kKernelCombo,
                         {{ui_->editButton, kEditButton, kIconEdit, "Edit Kernel Function"},
                          {ui_->saveButton, kSaveButton, kIconSave, "Save Kernel Function"},
                          {ui_->deleteButton, kDeleteButton, kIconDelete, "Delete Kernel Function"}});
    boundary_.AttachForm(*ui_, QORV_BOUNDARY_BUTTON_IDS(convolve_ids));
    variableRows_.AttachForm(*ui_, kVariableLabels, kVariableSliders, kVariableEdits);

    const DialogMessageMap map = QORV_DIALOG_MESSAGE_MAP();
    boundary_.Connect(map, [this] { RefreshPreview(); });
    variableRows_.Connect(map, kernel_.variables,
                          [this](int row, double value) { SetVariableValue(row, value); });
    files_.Connect(map, {[this] { OnSelectKernel(); }, [this] { OnEditKernel(); }, [this] { OnSaveKernel(); },
                         [this] { OnDeleteKernel(); }});
    MapClick(ui_->applyButton, [this] { OnApply(); });
    MapFocusLost(ui_->kernelSizeEdit, [this] { OnKernelSizeEdit(); });

    kernel_.Reset(kNewKernelName);
}

CKernelProcessingDialog::~CKernelProcessingDialog() = default;

void CKernelProcessingDialog::DoDataExchange(DataExchange& exchange) {
    CProcessorDialog::DoDataExchange(exchange);
    files_.DoDataExchange(exchange);
    exchange.Control(ui_->kernelSizeLabel, kKernelSizeLabel);
    exchange.Control(ui_->kernelSizeSlider, kKernelSizeSlider);
    exchange.Control(ui_->kernelSizeEdit, kKernelSizeEdit);
    boundary_.DoDataExchange(exchange);
    variableRows_.DoDataExchange(exchange);
}

void CKernelProcessingDialog::OnInitDialog() {
    CProcessorDialog::OnInitDialog();
    // A kept dialog repeats its last Apply from each new source.
    if (keepDialog_) ui_->cumulativeToggle->hide();
    files_.OnInitDialog(Folder());
    boundary_.OnInitDialog();

    kernelSize_ = kSmallestSliderSize;
    ui_->kernelSizeSlider->setRange(kSmallestSliderSize, kMaxMaskSize);
    ui_->kernelSizeSlider->setSingleStep(kSizeTick);
    ui_->kernelSizeSlider->setPageStep(kSizeTick);
    ui_->kernelSizeSlider->setTickInterval(kSizeTick);
    ui_->kernelSizeEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui_->kernelSizeEdit));
    variableRows_.OnInitDialog();
    UpdateVariableRows(false);
    UpdateButtons();
}

void CKernelProcessingDialog::UpdateButtons() {
    files_.EnableButtons(modified_);
    ui_->applyButton->setEnabled(modified_ || !files_.IsNewSelected());
}

void CKernelProcessingDialog::UpdateVariableRows(bool show) {
    // A computed kernel starts at the smallest size; the label and the edit
    // follow the kernel, the trackbar keeps its state and only moves.
    const bool sized = show && kernel_.isComputedMask;
    ui_->kernelSizeLabel->setEnabled(sized);
    ui_->kernelSizeEdit->setEnabled(sized);
    if (sized) {
        kernelSize_ = kSmallestSliderSize;
        ui_->kernelSizeSlider->setValue(kSmallestSliderSize);
    }
    SetEditText(ui_->kernelSizeEdit, sized ? QString::number(kernelSize_) : QString());
    variableRows_.Show(kernel_.variables, show);
}

void CKernelProcessingDialog::RefreshPreview() {
    if (WithdrawPreview(previewShown_)) RefreshHistograms(true);
}

void CKernelProcessingDialog::NewKernel() {
    files_.SelectNew();
    kernel_.Reset(kNewKernelName);
    modified_ = false;
    RefreshPreview();
    UpdateVariableRows(false);
    UpdateButtons();
}

bool CKernelProcessingDialog::CompileKernel(bool setModified) {
    std::string message;
    if (!CompileKernelPrograms(kernel_, message)) {
        ShowMessage(this, QString::fromStdString(message));
        // A kernel that did not compile is never applied: a new one stands
        // in its place, with its line selected.
        NewKernel();
        return false;
    }
    modified_ = setModified;
    kernel_.DeclareVariablesAtMidpoint();
    UpdateVariableRows(true);
    UpdateButtons();
    return true;
}

void CKernelProcessingDialog::QuerySaveModified() {
    files_.QuerySaveModified(modified_, [this] { OnSaveKernel(); });
}

void CKernelProcessingDialog::OnSelectKernel() {
    QuerySaveModified();
    if (!files_.HasSelection()) {
        NewKernel();
        return;
    }
    kernel_.Reset(kNewKernelName);
    if (files_.IsNewSelected()) {
        files_.MarkSelectedLoaded();
        modified_ = false;
        RefreshPreview();
        UpdateVariableRows(false);
        UpdateButtons();
        return;
    }
    std::string error;
    if (kernel_.Load(Folder(), files_.SelectedName(), error)) {
        files_.MarkSelectedLoaded();
        RefreshPreview();
        CompileKernel(false);
    } else {
        ShowMessage(this,
                    QStringLiteral("Unable to load kernel file!\n%1").arg(QString::fromStdString(error)));
        NewKernel();
    }
}

void CKernelProcessingDialog::OnEditKernel() {
    QuerySaveModified();
    KernelDefinition copy(kernel_);
    NewKernel();
    // The editor opens again on the same copy until it compiles or the user
    // gives up.
    while (true) {
        CCreateKernelDialog editor(copy, this);
        if (editor.DoModal() != kIdOk) {
            NewKernel();
            return;
        }
        kernel_ = copy;
        if (CompileKernel(true)) return;
    }
}

void CKernelProcessingDialog::OnSaveKernel() {
    const bool saved = files_.Save(Folder(), kernel_.name,
                                   [this](const std::string& name) { return kernel_.Save(Folder(), name); });
    if (!saved) return;
    modified_ = false;
    UpdateButtons();
}

void CKernelProcessingDialog::OnDeleteKernel() {
    if (files_.Delete(Folder(), kernel_.name)) NewKernel();
}

bool CKernelProcessingDialog::OnHScrollHook(int /*action*/, int position, QAbstractSlider* slider) {
    if (slider == ui_->kernelSizeSlider) {
        OnKernelSizeSlider(position);
        return true;
    }
    const int row = variableRows_.RowOf(slider);
    if (row < 0) return false;
    SetVariableValue(row, variableRows_.OnSlider(kernel_.variables, row, position));
    return true;
}

void CKernelProcessingDialog::OnKernelSizeSlider(int position) {
    if (inSizeSlider_) return;
    inSizeSlider_ = true;
    if (position % 2 == 0) {
        ++position;
        ui_->kernelSizeSlider->setValue(position);
    }
    if (position != kernelSize_) {
        RefreshPreview();
        kernelSize_ = position;
    }
    SetEditText(ui_->kernelSizeEdit, QString::number(kernelSize_));
    inSizeSlider_ = false;
}

void CKernelProcessingDialog::OnKernelSizeEdit() {
    const int value =
        static_cast<int>(std::strtol(ui_->kernelSizeEdit->text().toStdString().c_str(), nullptr, 10));
    // Odd sizes from 1 to 99 are taken; any other shows the size again.
    if (value < 1 || value > kMaxMaskSize || value % 2 == 0) {
        SetEditText(ui_->kernelSizeEdit, QString::number(kernelSize_));
    } else if (value != kernelSize_) {
        RefreshPreview();
        kernelSize_ = value;
    }
    ui_->kernelSizeSlider->setValue(kernelSize_);
}

void CKernelProcessingDialog::SetVariableValue(int row, double value) {
    UserVariable& variable = kernel_.variables[static_cast<std::size_t>(row)];
    if (value == variable.value) return;
    RefreshPreview();
    variable.value = value;
    kernel_.DeclareVariables();
}

void CKernelProcessingDialog::OnApply() {
    lastApply_ = {static_cast<unsigned>(levels_),
                  static_cast<unsigned>(zoneLow_),
                  static_cast<unsigned>(zoneHigh_),
                  currentComponent_,
                  boundary_.mode(),
                  boundary_.constant(),
                  kernelSize_};
    if (ApplyKernel(true, false, sourceImage_, nullptr, workingImage_, nullptr) == 0) {
        previewShown_ = false;
        ApplyFailed();
        return;
    }
    RefreshHistograms(true);
    UpdateButtons();
    ui_->commitButton->setEnabled(true);
}

int CKernelProcessingDialog::ApplyKernel(bool doColour, bool /*doAlpha*/, ImageHandle srcColour,
                                         ImageHandle /*srcAlpha*/, ImageHandle dstColour,
                                         ImageHandle /*dstAlpha*/) {
    if (!doColour) return 1;
    std::string error;
    if (RunApply(srcColour, dstColour, error)) return 1;
    // A run that the language abandoned is the user's to know about.
    if (!error.empty()) ShowError(this, QString::fromStdString(error));
    return 0;
}

bool CKernelProcessingDialog::RunApply(ImageHandle srcColour, ImageHandle dstColour, std::string& error) {
    if (ApplyKernelToImage(kernel_, lastApply_, cumulative_, srcColour, dstColour, error) !=
        ApplyResult::Applied)
        return false;
    previewShown_ = true;
    return true;
}

bool CKernelProcessingDialog::ReapplyToImage(bool doColour, bool /*doAlpha*/, ImageHandle srcColour,
                                             ImageHandle /*srcAlpha*/, ImageHandle dstColour,
                                             ImageHandle /*dstAlpha*/) {
    if (!doColour) return true;
    std::string error;
    if (RunApply(srcColour, dstColour, error)) return true;
    // No dialog is shown in a repeat: the words go to the last message.
    if (!error.empty()) throw std::runtime_error(error);
    return false;
}

void CKernelProcessingDialog::OnChannelChanged(int /*previousId*/) {
    RefreshPreview();
}

void CKernelProcessingDialog::OnZonesChanged() {
    SetChangesPending(false, false);
    RefreshPreview();
}

void CKernelProcessingDialog::OnOK() {
    QuerySaveModified();
    CProcessorDialog::OnOK();
}

void CKernelProcessingDialog::OnCancel() {
    QuerySaveModified();
    CProcessorDialog::OnCancel();
}

}  // namespace qorv
