#include "resample_dialog.h"

#include "resample_filters.h"
#include "resource.h"
#include "ui_resample_dialog.h"

#include "platform/edit_text.h"
#include "platform/message_box.h"
#include "platform/numbers.h"

#include <qorv/sample.h>

#include <cmath>

namespace qorv::rescale {
namespace {

struct FactorPreset {
    double factor;
    const char* label;
};

// Item 0 takes the factor typed beside the list.  0.333 and 0.667 are the
// labels' factors as users have always had them, not 1/3 and 2/3.
constexpr FactorPreset kFactorPresets[] = {
    {1.0, "Use:"}, {1.5, "1.5x"},  {2.0, "2x"},  {3.0, "3x"},    {4.0, "4x"},
    {0.25, "1/4"}, {0.333, "1/3"}, {0.5, "1/2"}, {0.667, "2/3"}, {0.75, "3/4"},
};
constexpr int kTypedFactor = 0;

constexpr COLORREF kStartColour = MakeColorRef(127, 127, 127);
constexpr Sample kOpaqueAlpha = 0xFFFFFFFFu;
constexpr const char* kProgressText = "Resampling image";

}  // namespace

CResampleDialog::CResampleDialog(QWidget* parent, bool keepDialog, const PlaneSet& planes)
    : CSizeDialog(parent, keepDialog, planes, QStringLiteral("Qorv_Rescale")),
      ui_(std::make_unique<Ui::ResampleDialog>()) {
    ui_->setupUi(this);
    AttachSizeControls({ui_->widthSpin, ui_->heightSpin, ui_->lockButton, ui_->aspectButton,
                        ui_->cumulativeButton, ui_->applyButton, ui_->commitButton, ui_->cancelButton,
                        ui_->colourButton, kColourButton, kStartColour});
    // The constant is the fill colour, chosen through its own button.
    boundary_.Attach({ui_->mirrorButton, ui_->periodicButton, ui_->extendedEdgeButton, ui_->constantButton},
                     nullptr,
                     {{kMirrorButton, kMirrorButton + 1, kMirrorButton + 2, kMirrorButton + 3},
                      {kMirrorIcon, kPeriodicIcon, kExtendedEdgeIcon, kConstantIcon},
                      {kMirrorOffIcon, kPeriodicOffIcon, kExtendedEdgeOffIcon, kConstantOffIcon},
                      0});
    ComputeAspectRatio();
}

CResampleDialog::~CResampleDialog() = default;

void CResampleDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Control(ui_->cumulativeButton, kCumulativeButton);
    boundary_.DoDataExchange(exchange);
    exchange.Control(widthEdit_, kWidthEdit);
    exchange.Control(heightEdit_, kHeightEdit);
    exchange.Control(ui_->widthSpin, kWidthSpin);
    exchange.Control(ui_->heightSpin, kHeightSpin);
    exchange.Control(ui_->factorCombo, kFactorCombo);
    exchange.Control(ui_->aspectButton, kAspectButton);
    exchange.Control(ui_->lockButton, kLockButton);
    exchange.Control(ui_->factorRadio, kFactorRadio);
    exchange.Control(ui_->sizeRadio, kSizeRadio);
    exchange.Control(ui_->upscaleCombo, kUpscaleCombo);
    exchange.Control(ui_->factorEdit, kFactorEdit);
    exchange.Control(ui_->downscaleCombo, kDownscaleCombo);
    exchange.Control(ui_->colourArrow, kColourArrow);
    exchange.Control(ui_->applyButton, kApplyButton);
    exchange.Control(ui_->commitButton, kCommitButton);
    exchange.Control(ui_->cancelButton, kCancelButton);
}

void CResampleDialog::OnInitDialog() {
    CSizeDialog::OnInitDialog();

    ui_->factorCombo->setUpdatesEnabled(false);
    for (const FactorPreset& preset : kFactorPresets)
        ui_->factorCombo->addItem(QString::fromUtf8(preset.label));
    ui_->factorCombo->setUpdatesEnabled(true);
    ui_->factorCombo->setCurrentIndex(kTypedFactor);
    SetEditText(ui_->factorEdit, QString::fromStdString(FormatNumber(kFactorPresets[kTypedFactor].factor)));

    ui_->sizeRadio->setChecked(true);
    SetUpSizeControls({kLockOnIcon, kLockOffIcon, kAspectOnIcon, kAspectOffIcon, kCumulativeOnIcon,
                       kCumulativeOffIcon, kApplyIcon, kCommitIcon, kCancelIcon});
    boundary_.OnInitDialog();
    ShowBoundaryColour();

    for (QComboBox* combo : {ui_->upscaleCombo, ui_->downscaleCombo}) {
        combo->setUpdatesEnabled(false);
        for (const ResampleFilter& filter : ResampleFilters())
            combo->addItem(QString::fromUtf8(filter.name));
        combo->setUpdatesEnabled(true);
        combo->setCurrentIndex(kLanczosFilter);
    }

    UpdateControls();
    MapMessages();
}

void CResampleDialog::MapMessages() {
    const auto modeChanged = [this] {
        SettingChanged();
        UpdateControls();
    };
    MapClick(ui_->factorRadio, modeChanged);
    MapClick(ui_->sizeRadio, modeChanged);
    MapSelChange(ui_->factorCombo, modeChanged);
    MapSizeMessages();
    MapSelChange(ui_->upscaleCombo, [this] { SettingChanged(); });
    MapSelChange(ui_->downscaleCombo, [this] { SettingChanged(); });
    boundary_.Connect(QORV_DIALOG_MESSAGE_MAP(), [this] {
        ShowBoundaryColour();
        SettingChanged();
    });
    MapClick(ui_->applyButton, [this] { OnApply(); });
}

ImageSize CResampleDialog::CurrentSourceSize(const PlaneSet& planes) const {
    ImageSize size;
    const bool found = GetImageSize(Host(), cumulative_ ? planes.dstColour : planes.srcColour, size) ||
                       GetImageSize(Host(), cumulative_ ? planes.dstAlpha : planes.srcAlpha, size);
    return found ? size : ImageSize{};
}

void CResampleDialog::ComputeAspectRatio() {
    const ImageSize size = CurrentSourceSize(planes_);
    aspectRatio_ = size.height == 0 ? 1.0 : static_cast<double>(size.width) / size.height;
}

void CResampleDialog::UpdateControls() {
    const bool factorMode = ui_->factorRadio->isChecked();
    unsigned targetWidth = 0, targetHeight = 0;
    const bool valid = ComputeTargetSize(false, targetWidth, targetHeight);
    const ImageSize source = CurrentSourceSize(planes_);
    const auto sourceWidth = static_cast<unsigned>(source.width);
    const auto sourceHeight = static_cast<unsigned>(source.height);

    ui_->factorCombo->setEnabled(factorMode);
    ui_->factorEdit->setEnabled(factorMode && ui_->factorCombo->currentIndex() == kTypedFactor);
    ui_->widthSpin->setEnabled(!factorMode);
    ui_->heightSpin->setEnabled(!factorMode);
    ui_->lockButton->setEnabled(!factorMode);
    ui_->aspectButton->setEnabled(!factorMode && lockDimensions_);
    ui_->upscaleCombo->setEnabled(valid && (targetWidth > sourceWidth || targetHeight > sourceHeight));
    ui_->downscaleCombo->setEnabled(valid && (targetWidth < sourceWidth || targetHeight < sourceHeight));
}

bool CResampleDialog::ComputeTargetSize(bool showMessages, unsigned& newWidth, unsigned& newHeight) {
    const auto refuse = [&](const char* message, QWidget* field) {
        if (showMessages) {
            ShowMessage(this, QString::fromUtf8(message));
            field->setFocus();
        }
        return false;
    };
    double width = 0, height = 0;
    if (ui_->sizeRadio->isChecked()) {
        if (!TypedSizePositive(showMessages)) return false;
        width = width_;
        height = height_;
    } else {
        const int preset = ui_->factorCombo->currentIndex();
        const double factor = preset <= kTypedFactor
                                  ? ParseNumber(ui_->factorEdit->text().toStdString())
                                  : kFactorPresets[static_cast<std::size_t>(preset)].factor;
        if (!(factor > 0.0)) return refuse("Factor must be positive!", ui_->factorEdit);
        const ImageSize source = CurrentSourceSize(planes_);
        width = std::trunc(source.width * factor + 0.5);
        height = std::trunc(source.height * factor + 0.5);
    }
    if (!AcceptableNewSize(width, height, showMessages)) return false;
    newWidth = static_cast<unsigned>(width);
    newHeight = static_cast<unsigned>(height);
    return true;
}

void CResampleDialog::ShowBoundaryColour() {
    const bool constant = boundary_.mode() == BoundaryMode::Constant;
    ui_->colourArrow->setEnabled(constant);
    colourButton_.setEnabled(constant);
}

void CResampleDialog::OnApply() {
    unsigned width = 0, height = 0;
    if (!ComputeTargetSize(true, width, height)) return;
    applied_ = {width,
                height,
                {ui_->upscaleCombo->currentIndex(), ui_->downscaleCombo->currentIndex(), boundary_.mode()},
                colourButton_.faceColor,
                kOpaqueAlpha};
    FinishApply(ApplyResample(planes_));
}

bool CResampleDialog::ApplyAgain(const PlaneSet& planes) {
    return ApplyResample(planes) == ApplyOutcome::Applied;
}

ApplyOutcome CResampleDialog::ApplyResample(const PlaneSet& planes) {
    const ImageSize source = CurrentSourceSize(planes);
    const Sample constant[] = {ByteToSample(RedOf(applied_.colour)), ByteToSample(GreenOf(applied_.colour)),
                               ByteToSample(BlueOf(applied_.colour))};
    const AppliedSettings& settings = applied_;
    return ApplyToPlanes(
        planes, cumulative_,
        ResampleStepCount(settings.width, static_cast<unsigned>(source.height), settings.height),
        kProgressText,
        [&](ImageHandle from, ImageHandle to) {
            return ResampleColorImage(from, to, settings.width, settings.height, settings.filters, constant);
        },
        [&](ImageHandle from, ImageHandle to) {
            return ResampleSingleImage(from, to, settings.width, settings.height, settings.filters,
                                       settings.alphaConstant);
        });
}

}  // namespace qorv::rescale
