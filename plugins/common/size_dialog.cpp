#include "plugins/common/size_dialog.h"

#include "framework/core/host_guards.h"
#include "framework/widgets/button_looks.h"
#include "platform/control_id.h"
#include "platform/edit_text.h"
#include "platform/help.h"
#include "platform/message_box.h"
#include "platform/numbers.h"

#include <qorv/sample.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace qorv {
namespace {

constexpr int kCommitId = 1;

// The integer part of value + 0.5, kept within int.
int RoundHalfUp(double value) {
    const double rounded = std::floor(value + 0.5);
    if (!(rounded > INT_MIN)) return INT_MIN;
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(rounded);
}

}  // namespace

CSizeDialog::CSizeDialog(QWidget* parent, bool keepDialog, const PlaneSet& planes, QString pluginName)
    : CDialog(parent), keepDialog_(keepDialog), planes_(planes), pluginName_(std::move(pluginName)) {
    ImageSize size;
    if (GetImageSize(Host(), planes_.srcColour, size)) {
        width_ = size.width;
        height_ = size.height;
    }
}

void CSizeDialog::SetUpImageButton(CImageButton* button, int activeIcon, int inactiveIcon,
                                   const char* tooltip, bool checked) {
    SetButtonLooks({{button, tooltip, activeIcon, inactiveIcon}});
    button->SetCheck(checked);
}

void CSizeDialog::AttachSizeControls(const SizeControls& controls) {
    controls_ = controls;
    widthEdit_ = controls.widthSpin->Buddy();
    heightEdit_ = controls.heightSpin->Buddy();
}

void CSizeDialog::SetUpSizeControls(const SizeIcons& icons) {
    ShowSize(widthEdit_, width_);
    ShowSize(heightEdit_, height_);
    SetUpImageButton(controls_.lock, icons.lockOn, icons.lockOff, "Toggle Locked Dimensions",
                     lockDimensions_);
    SetUpImageButton(controls_.aspect, icons.aspectOn, icons.aspectOff, "Toggle Maintain Aspect Ratio",
                     maintainAspect_);
    SetUpImageButton(controls_.cumulative, icons.cumulativeOn, icons.cumulativeOff,
                     "Toggle Cumulative On and Off", false);
    SetUpImageButton(controls_.apply, icons.apply, 0, "Apply to Image and Preview", false);
    SetUpImageButton(controls_.commit, icons.commit, 0, "Commit Changes to Image and Exit", false);
    SetUpImageButton(controls_.cancel, icons.cancel, 0, "Cancel Changes to Image and Exit", false);
    if (keepDialog_) controls_.cumulative->hide();
    controls_.apply->setEnabled(false);
    controls_.commit->setEnabled(false);

    SetControlId(controls_.colour, controls_.colourId);
    colourButton_.Attach(controls_.colourId, this, controls_.startColour, CColorButton::kCaptionColor,
                         CColorButton::kDisabledCaptionColor, CColorButton::kBorderDepth);
}

void CSizeDialog::MapSizeMessages() {
    MapTextChange(widthEdit_, [this] {
        if (OnSizeText(Axis::Width)) UpdateControls();
    });
    MapTextChange(heightEdit_, [this] {
        if (OnSizeText(Axis::Height)) UpdateControls();
    });
    MapClick(controls_.lock, [this] {
        lockDimensions_ = controls_.lock->GetCheck();
        UpdateControls();
    });
    MapClick(controls_.aspect, [this] {
        maintainAspect_ = controls_.aspect->GetCheck();
        if (maintainAspect_) ComputeAspectRatio();
    });
    MapClick(controls_.cumulative, [this] { OnCumulativeClick(); });
    MapClick(&colourButton_, [this] { ChooseColour(); });
}

bool CSizeDialog::TypedSizePositive(bool showMessages) {
    const auto refuse = [&](const char* message, QWidget* field) {
        if (showMessages) {
            ShowMessage(this, QString::fromUtf8(message));
            field->setFocus();
        }
        return false;
    };
    if (width_ <= 0) return refuse("Width must be positive!", widthEdit_);
    if (height_ <= 0) return refuse("Height must be positive!", heightEdit_);
    return true;
}

bool CSizeDialog::OnSizeText(Axis changed) {
    const bool widthChanged = changed == Axis::Width;
    int& value = widthChanged ? width_ : height_;
    int& other = widthChanged ? height_ : width_;
    const int old = value;
    value = ParseInteger((widthChanged ? widthEdit_ : heightEdit_)->text().toStdString());
    if ((lockDimensions_ || maintainAspect_) && !updatingEdits_) {
        if (maintainAspect_)
            other =
                widthChanged ? RoundHalfUp((1.0 / aspectRatio_) * value) : RoundHalfUp(value * aspectRatio_);
        else
            other = static_cast<int>(
                std::clamp<long long>(static_cast<long long>(other) + value - old, INT_MIN, INT_MAX));
        ShowSize(widthChanged ? heightEdit_ : widthEdit_, other);
    }
    if (value == old) return false;
    changesPending_ = true;
    UpdatePreviewState(false);
    return true;
}

void CSizeDialog::ShowSize(QLineEdit* edit, int value) {
    updatingEdits_ = true;
    SetEditText(edit, QString::number(value));
    updatingEdits_ = false;
}

void CSizeDialog::SettingChanged() {
    changesPending_ = true;
    UpdatePreviewState(false);
}

void CSizeDialog::UpdatePreviewState(bool withdrawAlways) {
    if (withdrawAlways || (previewShown_ && !cumulative_)) {
        // The destination shows the source again, as the window does.
        RestoreSource(planes_, kSizeMayChange);
        previewShown_ = false;
    }
    if (controls_.apply != nullptr) controls_.apply->setEnabled(changesPending_);
}

void CSizeDialog::OnCumulativeClick() {
    cumulative_ = controls_.cumulative->GetCheck();
    if (cumulative_) controls_.apply->setEnabled(changesPending_);
}

void CSizeDialog::ChooseColour() {
    CColorButton& button = colourButton_;
    Sample rgb[] = {ByteToSample(RedOf(button.faceColor)), ByteToSample(GreenOf(button.faceColor)),
                    ByteToSample(BlueOf(button.faceColor))};
    if (Host().chooseColor == nullptr || Host().chooseColor(this, rgb) == 0) return;
    button.faceColor = MakeColorRef(SampleToByte(rgb[0]), SampleToByte(rgb[1]), SampleToByte(rgb[2]));
    button.update();
    SettingChanged();
}

bool CSizeDialog::AcceptableNewSize(double width, double height, bool showMessages) {
    const char* problem = nullptr;
    if (!(width >= 1.0) || !(height >= 1.0))
        problem = "The new size must be at least 1 x 1 pixels!";
    else if (width * height > static_cast<double>(kMaxImagePixels))
        problem = "The new size must not exceed 268435456 pixels!";
    if (problem == nullptr) return true;
    if (showMessages) ShowMessage(this, QString::fromUtf8(problem));
    return false;
}

void CSizeDialog::FinishApply(ApplyOutcome outcome) {
    switch (outcome) {
        case ApplyOutcome::Applied:
            changesPending_ = false;
            controls_.apply->setEnabled(false);
            previewShown_ = true;
            resultReady_ = true;
            controls_.commit->setEnabled(true);
            break;
        case ApplyOutcome::FailedDestinationWritten:
            // The destination holds the source again: no result stands.
            previewShown_ = false;
            resultReady_ = false;
            controls_.commit->setEnabled(false);
            break;
        case ApplyOutcome::Failed:
            break;
    }
}

void CSizeDialog::OnOK() {
    if (resultReady_) CDialog::OnOK();
}

void CSizeDialog::OnHelp() {
    ShowCompiledHelp(this, pluginName_);
}

PlaneSet PlanesOf(const ProcessRequest& request) {
    return {request.doColour, request.doAlpha,   request.srcColour,
            request.srcAlpha, request.dstColour, request.dstAlpha};
}

PlaneSet PlanesOf(const NextRequest& request) {
    return {request.doColour, request.doAlpha,   request.srcColour,
            request.srcAlpha, request.dstColour, request.dstAlpha};
}

int CommitSizeDialog(const ProcessRequest& request, std::unique_ptr<CSizeDialog> dialog) {
    if (request.colourModified != nullptr) *request.colourModified = request.doColour ? 1 : 0;
    if (request.alphaModified != nullptr) *request.alphaModified = request.doAlpha ? 1 : 0;
    if (request.keepDialog && request.dialogOut != nullptr) {
        // Kept past the window it was shown over: only the finish call ends it.
        dialog->setParent(nullptr);
        *request.dialogOut = dialog.release();
    }
    return 1;
}

int RunSizeNext(const NextRequest& request) {
    auto* kept = static_cast<CSizeDialog*>(request.keptDialog);
    if (request.finish) {
        std::unique_ptr<CSizeDialog> finished(kept);
        return 1;
    }
    if (kept == nullptr) return -1;
    const PlaneSet planes = PlanesOf(request);
    // Committed after its preview was withdrawn, the dialog gave the image
    // as it was, and so does every repeat.
    if (!kept->resultShown()) return CopySourcePlanes(planes) ? 1 : -1;
    return kept->ApplyAgain(planes) ? 1 : -1;
}

}  // namespace qorv
