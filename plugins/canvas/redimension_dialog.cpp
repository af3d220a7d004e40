#include "redimension_dialog.h"

#include "resource.h"
#include "ui_redimension_dialog.h"

namespace qorv::canvas {
namespace {

struct SizePreset {
    int width;
    int height;
};

constexpr SizePreset kSizePresets[] = {
    {16, 16},   {32, 32},   {80, 50},   {160, 120},  {320, 200},   {320, 240},
    {640, 400}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200},
};

constexpr COLORREF kStartColour = MakeColorRef(128, 128, 128);
constexpr const char* kProgressText = "Redimensioning image";

constexpr const char* kAnchorTooltips[] = {
    "Top-Left Affinity",    "Top-Middle Affinity",    "Top-Right Affinity",
    "Middle-Left Affinity", "Center Affinity",        "Middle-Right Affinity",
    "Bottom-Left Affinity", "Bottom-Middle Affinity", "Bottom-Right Affinity",
};

}  // namespace

CRedimensionDialog::CRedimensionDialog(QWidget* parent, bool keepDialog, const PlaneSet& planes)
    : CSizeDialog(parent, keepDialog, planes, QStringLiteral("Qorv_Canvas")),
      ui_(std::make_unique<Ui::RedimensionDialog>()) {
    ui_->setupUi(this);
    AttachSizeControls({ui_->widthSpin, ui_->heightSpin, ui_->lockButton, ui_->aspectButton,
                        ui_->cumulativeButton, ui_->applyButton, ui_->commitButton, ui_->cancelButton,
                        ui_->colourButton, kColourButton, kStartColour});
    anchorButtons_ = {ui_->anchorTopLeft,    ui_->anchorTopMiddle,    ui_->anchorTopRight,
                      ui_->anchorMiddleLeft, ui_->anchorCenter,       ui_->anchorMiddleRight,
                      ui_->anchorBottomLeft, ui_->anchorBottomMiddle, ui_->anchorBottomRight};
    ComputeAspectRatio();
}

CRedimensionDialog::~CRedimensionDialog() = default;

void CRedimensionDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Control(ui_->presetCombo, kPresetCombo);
    exchange.Control(ui_->presetRadio, kPresetRadio);
    exchange.Control(ui_->heightSpin, kHeightSpin);
    exchange.Control(heightEdit_, kHeightEdit);
    exchange.Control(ui_->widthSpin, kWidthSpin);
    exchange.Control(widthEdit_, kWidthEdit);
    exchange.Control(ui_->customRadio, kCustomRadio);
    exchange.Control(ui_->lockButton, kLockButton);
    exchange.Control(ui_->aspectButton, kAspectButton);
    exchange.Control(ui_->cumulativeButton, kCumulativeButton);
    for (int anchor = 0; anchor < kAnchorCount; ++anchor)
        exchange.Control(anchorButtons_[static_cast<std::size_t>(anchor)], kFirstAnchorButton + anchor);
    exchange.Control(ui_->applyButton, kApplyButton);
    exchange.Control(ui_->commitButton, kCommitButton);
    exchange.Control(ui_->cancelButton, kCancelButton);
}

void CRedimensionDialog::OnInitDialog() {
    CSizeDialog::OnInitDialog();

    ui_->presetCombo->setUpdatesEnabled(false);
    for (const SizePreset& preset : kSizePresets)
        ui_->presetCombo->addItem(QStringLiteral("%1 x %2").arg(preset.width).arg(preset.height));
    ui_->presetCombo->setUpdatesEnabled(true);
    presetIndex_ = 0;
    ui_->presetCombo->setCurrentIndex(presetIndex_);

    ui_->customRadio->setChecked(true);
    SetUpSizeControls({kLockOnIcon, kLockOffIcon, kAspectOnIcon, kAspectOffIcon, kCumulativeOnIcon,
                       kCumulativeOffIcon, kApplyIcon, kCommitIcon, kCancelIcon});
    for (int anchor = 0; anchor < kAnchorCount; ++anchor)
        SetUpImageButton(anchorButtons_[static_cast<std::size_t>(anchor)], kAnchorIcons[anchor], 0,
                         kAnchorTooltips[anchor], anchor == anchor_);
    UpdateControls();
    MapMessages();
}

void CRedimensionDialog::MapMessages() {
    const auto modeChanged = [this] {
        SettingChanged();
        UpdateControls();
    };
    MapClick(ui_->presetRadio, modeChanged);
    MapClick(ui_->customRadio, modeChanged);
    MapSelChange(ui_->presetCombo, [this] {
        const int selected = ui_->presetCombo->currentIndex();
        if (selected == presetIndex_) return;
        presetIndex_ = selected;
        SettingChanged();
    });
    MapSizeMessages();
    for (int anchor = 0; anchor < kAnchorCount; ++anchor)
        MapClick(anchorButtons_[static_cast<std::size_t>(anchor)], [this, anchor] { SelectAnchor(anchor); });
    MapClick(ui_->applyButton, [this] { OnApply(); });
}

void CRedimensionDialog::ComputeAspectRatio() {
    aspectRatio_ = height_ == 0 ? 1.0 : static_cast<double>(width_) / height_;
}

void CRedimensionDialog::UpdateControls() {
    const bool presetMode = ui_->presetRadio->isChecked();
    ui_->presetCombo->setEnabled(presetMode);
    ui_->widthSpin->setEnabled(!presetMode);
    ui_->heightSpin->setEnabled(!presetMode);
    ui_->lockButton->setEnabled(!presetMode);
    ui_->aspectButton->setEnabled(!presetMode && lockDimensions_);
}

void CRedimensionDialog::SelectAnchor(int anchor) {
    CImageButton* button = anchorButtons_[static_cast<std::size_t>(anchor)];
    if (!button->GetCheck()) {
        // One anchor is always chosen: the current one cannot be switched off.
        button->SetCheck(true);
        return;
    }
    anchorButtons_[static_cast<std::size_t>(anchor_)]->SetCheck(false);
    anchor_ = static_cast<CanvasAnchor>(anchor);
    SettingChanged();
}

void CRedimensionDialog::OnApply() {
    int width = 0, height = 0;
    if (ui_->customRadio->isChecked()) {
        if (!TypedSizePositive(true)) return;
        width = width_;
        height = height_;
    } else {
        if (presetIndex_ < 0) return;
        width = kSizePresets[static_cast<std::size_t>(presetIndex_)].width;
        height = kSizePresets[static_cast<std::size_t>(presetIndex_)].height;
    }
    if (!AcceptableNewSize(width, height, true)) return;
    applied_ = {static_cast<unsigned>(width), static_cast<unsigned>(height), colourButton_.faceColor,
                anchor_};
    FinishApply(ApplyRedimension(planes_));
}

bool CRedimensionDialog::ApplyAgain(const PlaneSet& planes) {
    return ApplyRedimension(planes) == ApplyOutcome::Applied;
}

ApplyOutcome CRedimensionDialog::ApplyRedimension(const PlaneSet& planes) {
    const AppliedSettings& settings = applied_;
    return ApplyToPlanes(
        planes, cumulative_, settings.height, kProgressText,
        [&](ImageHandle from, ImageHandle to) {
            return RedimensionColorPlane(from, to, settings.width, settings.height, settings.anchor,
                                         settings.colour);
        },
        [&](ImageHandle from, ImageHandle to) {
            return RedimensionSinglePlane(from, to, settings.width, settings.height, settings.anchor);
        });
}

}  // namespace qorv::canvas
