#include "viewers/spectrum/fft_settings_dialog.h"

#include "framework/core/host_services.h"
#include "framework/widgets/button_looks.h"
#include "framework/widgets/image_button.h"
#include "platform/control_id.h"
#include "ui_fft_settings.h"
#include "viewers/spectrum/resource.h"

namespace qorv {

using namespace spectrum_ids;

namespace {

void RequestUpdate(int id) {
    const HostServices& host = Host();
    if (host.requestViewerUpdate != nullptr) host.requestViewerUpdate(HostCookieValue(), id);
}

}  // namespace

CFftSettingsDialog::CFftSettingsDialog(QWidget* parent)
    : CDialog(parent), ui_(std::make_unique<Ui::FftSettingsDialog>()) {
    ui_->setupUi(this);
    // A tool window with a caption and no close box: the host shows and
    // hides it with the focus of its instances.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A modeless window has no modal run to initialise it.
    CFftSettingsDialog::OnInitDialog();
}

CFftSettingsDialog::~CFftSettingsDialog() = default;

void CFftSettingsDialog::OnInitDialog() {
    struct ButtonSetup {
        CImageButton* button;
        int id;
        int pressedIcon;
        int releasedIcon;
        const char* tooltip;
    };
    const ButtonSetup buttons[] = {
        {ui_->scaleButton, kScaleButton, kIconLogScale, kIconLinearScale,
         "Toggle Linear or Logarithmic Scaling"},
        {ui_->modulusButton, kModulusButton, kIconModulus, kIconModulusReleased, "View modulus image"},
        {ui_->realButton, kRealButton, kIconReal, kIconRealReleased, "View real image"},
        {ui_->imaginaryButton, kImaginaryButton, kIconImaginary, kIconImaginaryReleased,
         "View imaginary image"},
    };
    for (const ButtonSetup& setup : buttons) {
        SetControlId(setup.button, setup.id);
        SetButtonLooks({{setup.button, setup.tooltip, setup.pressedIcon, setup.releasedIcon}});
    }
    SetControlId(ui_->gainSlider, kGainSlider);
    ui_->gainSlider->setRange(0, FftViewerSettings::kMaxGainExponent);

    MapClick(ui_->scaleButton, [this] { OnToggleScale(); });
    MapClick(ui_->modulusButton, [this] { OnViewModulus(); });
    MapClick(ui_->realButton, [this] { OnViewReal(); });
    MapClick(ui_->imaginaryButton, [this] { OnViewImaginary(); });
    // A step of the keyboard, the wheel or a page click ends its scroll at
    // once; a drag ends when the handle is let go.
    MapScroll(ui_->gainSlider, [this](int action, int position) {
        const bool dragging = action == QAbstractSlider::SliderMove && ui_->gainSlider->isSliderDown();
        OnHScroll(!dragging, position);
    });
    connect(ui_->gainSlider, &QAbstractSlider::sliderReleased, this,
            [this] { Guard([this] { OnHScroll(true, ui_->gainSlider->value()); }); });
    ShowRecord(nullptr);
}

void CFftSettingsDialog::AddInstance(int id) {
    records_.Add(id);
}

void CFftSettingsDialog::RemoveInstance(int id) {
    records_.Remove(id);
    if (currentId_ == id && records_.Find(id) == nullptr) SelectInstance(0);
}

FftViewerSettings* CFftSettingsDialog::FindRecord(int id) {
    return records_.Find(id);
}

void CFftSettingsDialog::SelectInstance(int id) {
    const FftViewerSettings* record = records_.Find(id);
    currentId_ = record != nullptr ? id : 0;
    ShowRecord(record);
}

void CFftSettingsDialog::ShowRecord(const FftViewerSettings* record) {
    const bool present = record != nullptr;
    ui_->scaleButton->SetCheck(present && record->logScale != 0);
    ui_->modulusButton->SetCheck(present && record->view == kViewModulus);
    ui_->realButton->SetCheck(present && record->view == kViewReal);
    ui_->imaginaryButton->SetCheck(present && record->view == kViewImaginary);
    for (CImageButton* button : {ui_->scaleButton, ui_->modulusButton, ui_->realButton, ui_->imaginaryButton})
        button->setEnabled(present);
    ui_->gainSlider->setValue(present ? record->gainExp : 0);
    ui_->gainSlider->setEnabled(present);
}

template <class Change>
void CFftSettingsDialog::ChangeCurrent(Change&& change) {
    FftViewerSettings* record = records_.Find(currentId_);
    if (record != nullptr) change(*record);
    ShowRecord(record);
    if (record != nullptr) RequestUpdate(record->id);
}

void CFftSettingsDialog::OnToggleScale() {
    ChangeCurrent([](FftViewerSettings& record) { record.logScale = record.logScale == 0 ? 1 : 0; });
}

void CFftSettingsDialog::OnViewModulus() {
    ChangeCurrent([](FftViewerSettings& record) { record.view = kViewModulus; });
}

void CFftSettingsDialog::OnViewReal() {
    ChangeCurrent([](FftViewerSettings& record) { record.view = kViewReal; });
}

void CFftSettingsDialog::OnViewImaginary() {
    ChangeCurrent([](FftViewerSettings& record) { record.view = kViewImaginary; });
}

// Intermediate positions of a drag change nothing; a scroll that ends where
// the gain already is asks for no update.  The slider is disabled while the
// host updates, so that it cannot scroll again meanwhile.
void CFftSettingsDialog::OnHScroll(bool endOfScroll, int position) {
    FftViewerSettings* record = records_.Find(currentId_);
    const int stored = record != nullptr ? record->gainExp : -1;
    if (!endOfScroll || position == stored) return;
    if (record != nullptr) record->gainExp = position;
    ShowRecord(record);
    const bool hadFocus = focusWidget() == ui_->gainSlider;
    ui_->gainSlider->setEnabled(false);
    if (record != nullptr) RequestUpdate(record->id);
    ui_->gainSlider->setEnabled(record != nullptr);
    if (hadFocus && record != nullptr) ui_->gainSlider->setFocus();
}

}  // namespace qorv
