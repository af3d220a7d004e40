#include "plugins/levels/levels_dialog.h"

#include "framework/core/host_guards.h"
#include "framework/widgets/button_looks.h"
#include "plugins/levels/resource.h"
#include "ui_levels_dialog.h"

#include <algorithm>

namespace qorv::levels {

using namespace levels_ids;

namespace {

const ProcessorDialogIds kBaseIds = QORV_PROCESSOR_DIALOG_IDS(levels_ids);

bool TakesAmount(HistogramOperation operation) {
    return operation == HistogramOperation::Shift || operation == HistogramOperation::Rotate ||
           operation == HistogramOperation::Scale;
}

}  // namespace

CHistogramProcessingDialog::CHistogramProcessingDialog(QWidget* parent, bool keepDialog,
                                                       ImageHandle sourceImage, ImageHandle workingImage)
    : CProcessorDialog(kBaseIds, parent, sourceImage, workingImage),
      ui_(std::make_unique<Ui::LevelsDialog>()),
      keepDialog_(keepDialog) {
    ui_->setupUi(this);
    cumulative_ = false;
    AttachControls(ProcessorControlsOf(*ui_));
    MapClick(ui_->shiftButton, [this] { OnModeToggle(HistogramOperation::Shift); });
    MapClick(ui_->rotateButton, [this] { OnModeToggle(HistogramOperation::Rotate); });
    MapClick(ui_->scaleButton, [this] { OnModeToggle(HistogramOperation::Scale); });
    MapClick(ui_->reverseButton, [this] { OnReverse(); });
    MapClick(ui_->equalizeButton, [this] { OnEqualize(); });
    MapClick(ui_->incrementButton, [this] { SetAmount(amount_ + 1); });
    MapClick(ui_->decrementButton, [this] { SetAmount(amount_ - 1); });
    MapClick(ui_->applyButton, [this] { OnApply(); });
}

CHistogramProcessingDialog::~CHistogramProcessingDialog() = default;

void CHistogramProcessingDialog::DoDataExchange(DataExchange& exchange) {
    CProcessorDialog::DoDataExchange(exchange);
    exchange.Control(ui_->shiftButton, kShiftButton);
    exchange.Control(ui_->rotateButton, kRotateButton);
    exchange.Control(ui_->scaleButton, kScaleButton);
    exchange.Control(ui_->reverseButton, kReverseButton);
    exchange.Control(ui_->equalizeButton, kEqualizeButton);
    exchange.Control(ui_->incrementButton, kIncrementButton);
    exchange.Control(ui_->decrementButton, kDecrementButton);
}

void CHistogramProcessingDialog::OnInitDialog() {
    CProcessorDialog::OnInitDialog();
    // A kept dialog repeats its last Apply from each new source.
    if (keepDialog_) ui_->cumulativeToggle->hide();
    SetDragFollowsAmount(true);
    SetButtonLooks({{ui_->shiftButton, "Shift Histogram", kIconShift, kIconShiftReleased},
                    {ui_->rotateButton, "Rotate Histogram", kIconRotate, kIconRotateReleased},
                    {ui_->scaleButton, "Scale Histogram", kIconScale, kIconScaleReleased},
                    {ui_->reverseButton, "Reverse Histogram", kIconReverse},
                    {ui_->equalizeButton, "Equalize Histogram", kIconEqualize},
                    {ui_->incrementButton, "Increment Operation", kIconIncrement},
                    {ui_->decrementButton, "Decrement Operation", kIconDecrement}});
    ui_->shiftButton->SetCheck(true);
    ui_->applyButton->setEnabled(false);
    mode_ = HistogramOperation::Shift;
    if (const ChannelInfo* first = FirstSelectedChannel()) savedHistogram_ = first->histogram;
    UpdateStepButtons();
}

void CHistogramProcessingDialog::CopyToSaved(int id) {
    if (const ChannelInfo* channel = FindChannel(id)) savedHistogram_ = channel->histogram;
}

void CHistogramProcessingDialog::OnChannelChanged(int /*previousId*/) {
    CopyToSaved(currentComponent_);
}

void CHistogramProcessingDialog::SetChangesPending(bool pending, bool allComponents) {
    const bool clearing = changesPending_ && !pending;
    CProcessorDialog::SetChangesPending(pending, allComponents);
    if (clearing) SetAmount(0);
    // Without a component to process there is nothing to apply.
    ui_->applyButton->setEnabled(changesPending_ && FindChannel(currentComponent_) != nullptr);
}

void CHistogramProcessingDialog::UpdateStepButtons() {
    const bool stepping = TakesAmount(mode_);
    ui_->incrementButton->setEnabled(stepping && amount_ < zoneHigh_ - zoneLow_);
    ui_->decrementButton->setEnabled(stepping && amount_ > zoneLow_ - zoneHigh_);
}

void CHistogramProcessingDialog::SetAmount(int requested) {
    const int span = zoneHigh_ - zoneLow_;
    requested = std::clamp(requested, -span, span);
    if (requested == amount_) return;
    ChannelInfo* channel = FindChannel(currentComponent_);
    if (channel == nullptr) return;
    if (TakesAmount(mode_)) ShowPreview(*channel, requested);
    graph_->update();
    SetChangesPending(requested != 0, false);
    amount_ = requested;
    UpdateStepButtons();
}

void CHistogramProcessingDialog::ShowPreview(ChannelInfo& channel, int amount) {
    const auto low = static_cast<unsigned>(zoneLow_);
    const auto high = static_cast<unsigned>(zoneHigh_);
    switch (mode_) {
        case HistogramOperation::Shift:
            ShiftHistogram(channel.histogram, savedHistogram_, amount, low, high);
            break;
        case HistogramOperation::Rotate:
            RotateHistogram(channel.histogram, savedHistogram_, amount, low, high);
            break;
        case HistogramOperation::Scale:
            ScaleHistogram(channel.histogram, savedHistogram_, amount, low, high);
            break;
        case HistogramOperation::Reverse:
            ReverseHistogram(channel.histogram, savedHistogram_, low, high);
            break;
        case HistogramOperation::Equalize: {
            ImageSize size;
            if (!GetImageSize(Host(), workingImage_, size)) break;
            EqualizeHistogram(
                channel.histogram, savedHistogram_, low, high,
                static_cast<std::uint32_t>(size.width) * static_cast<std::uint32_t>(size.height));
            break;
        }
    }
}

CImageButton* CHistogramProcessingDialog::ModeButton(HistogramOperation operation) const {
    switch (operation) {
        case HistogramOperation::Shift:
            return ui_->shiftButton;
        case HistogramOperation::Rotate:
            return ui_->rotateButton;
        case HistogramOperation::Scale:
            return ui_->scaleButton;
        default:
            return nullptr;
    }
}

void CHistogramProcessingDialog::SetDragFollowsAmount(bool follows) {
    if (follows) {
        graph_->dragCallback = [this](int dx, int /*dy*/) { Guard([&] { SetAmount(amount_ + dx); }); };
    } else {
        graph_->dragCallback = nullptr;
    }
}

void CHistogramProcessingDialog::OnModeToggle(HistogramOperation operation) {
    CImageButton* button = ModeButton(operation);
    // The current operation cannot be switched off.
    if (!button->GetCheck()) {
        button->SetCheck(true);
        return;
    }
    SwitchToMode(operation);
}

void CHistogramProcessingDialog::SwitchToMode(HistogramOperation operation) {
    if (mode_ == operation) return;
    SetChangesPending(false, false);
    SetDragFollowsAmount(TakesAmount(operation));
    mode_ = operation;
    UpdateStepButtons();
    for (HistogramOperation toggle :
         {HistogramOperation::Shift, HistogramOperation::Rotate, HistogramOperation::Scale})
        if (toggle != operation) ModeButton(toggle)->SetCheck(false);
}

void CHistogramProcessingDialog::OnReverse() {
    SwitchToMode(HistogramOperation::Reverse);
    if (ChannelInfo* channel = FindChannel(currentComponent_)) ShowPreview(*channel, amount_);
    graph_->update();
    SetChangesPending(true, false);
}

void CHistogramProcessingDialog::OnEqualize() {
    ImageSize size;
    if (!GetImageSize(Host(), workingImage_, size)) return;
    SwitchToMode(HistogramOperation::Equalize);
    if (ChannelInfo* channel = FindChannel(currentComponent_)) ShowPreview(*channel, amount_);
    graph_->update();
    SetChangesPending(true, false);
}

void CHistogramProcessingDialog::OnApply() {
    if (!changesPending_) return;
    ChannelInfo* channel = FindChannel(currentComponent_);
    if (channel == nullptr) return;
    AppliedSettings next{levels_,
                         static_cast<unsigned>(zoneLow_),
                         static_cast<unsigned>(zoneHigh_),
                         currentComponent_,
                         mode_,
                         amount_,
                         {}};
    if (mode_ == HistogramOperation::Equalize) {
        // The map comes from the plane that this Apply reads, as it is now.
        ImageHistogram plane;
        plane.Resize(levels_);
        if (!plane.ComputeChannel(cumulative_ ? workingImage_ : sourceImage_, currentComponent_, false))
            return;
        next.equalizeMap = EqualizeMapOfBins(plane.bins, next.low, next.high);
    }
    if (!ApplyOperation(next, true, sourceImage_, workingImage_)) {
        // The working image holds the source again: the histograms, and the
        // preview of the change still pending, start from it.
        ApplyFailed();
        CopyToSaved(currentComponent_);
        ShowPreview(*channel, amount_);
        graph_->update();
        return;
    }
    applied_ = std::move(next);
    savedHistogram_ = channel->histogram;
    SetChangesPending(false, true);
    ui_->commitButton->setEnabled(true);
}

bool CHistogramProcessingDialog::ApplyOperation(AppliedSettings& settings, bool doColour,
                                                ImageHandle srcColour, ImageHandle dstColour) {
    if (!doColour) return true;
    if (FindChannelIndex(settings.componentId) < 0) return true;
    const ImageHandle source = cumulative_ ? dstColour : srcColour;
    return ApplyHistogramOperation(settings, component_, srcColour, source, dstColour);
}

bool CHistogramProcessingDialog::ReapplyToImage(bool doColour, bool /*doAlpha*/, ImageHandle srcColour,
                                                ImageHandle /*srcAlpha*/, ImageHandle dstColour,
                                                ImageHandle /*dstAlpha*/) {
    return ApplyOperation(applied_, doColour, srcColour, dstColour);
}

}  // namespace qorv::levels
