#include "framework/widgets/processor_dialog.h"

#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/button_looks.h"
#include "platform/control_id.h"
#include "platform/resources.h"

#include <qorv/sample.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace qorv {
namespace {

constexpr const char* kLogGraphKey = "ViewLogGraph";
constexpr const char* kGridLinesKey = "ViewGridLines";

constexpr const char* kLogTip = "Toggle Linear or Logarithm Graphs";
constexpr const char* kGridTip = "Toggle Grid On or Off";
constexpr const char* kCumulativeTip = "Toggle Cumulative On or Off";
constexpr const char* kLowDownTip = "Decrement Low Domain Exclusion Zone";
constexpr const char* kLowUpTip = "Increment Low Domain Exclusion Zone";
constexpr const char* kHighDownTip = "Decrement High Domain Exclusion Zone";
constexpr const char* kHighUpTip = "Increment High Domain Exclusion Zone";
constexpr const char* kRemoveZonesTip = "Remove Domain Exclusion Zones";
constexpr const char* kApplyTip = "Apply to Image and Preview";
constexpr const char* kCommitTip = "Commit Changes to Image and Exit";
constexpr const char* kCancelTip = "Cancel Changes to Image and Exit";

constexpr int kTreeImageSize = 16;
constexpr int kTreeImageCount = 3;
constexpr int kSharpScales[] = {1, 2, 3};

bool ReadFlag(const char* key, bool fallback) {
    const HostServices& host = Host();
    char value[kSettingSize] = {};
    const char* text = fallback ? "1" : "0";
    if (host.readSetting == nullptr || host.readSetting(HostCookieValue(), key, text, value) == 0)
        return fallback;
    value[kSettingSize - 1] = '\0';
    return std::atoi(value) != 0;
}

void WriteFlag(const char* key, bool on) {
    const HostServices& host = Host();
    if (host.writeSetting != nullptr) host.writeSetting(HostCookieValue(), key, on ? "1" : "0");
}

// The images of an image list: one SVG drawing of count squares side by side.
std::vector<QIcon> ImageListIcons(int resourceId, int count) {
    const QByteArray svg = ResourceBytes(kResourceIcon, resourceId);
    if (svg.isEmpty()) return {};
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    std::vector<QIcon> icons;
    for (int image = 0; image < count; ++image) {
        QIcon icon;
        renderer.setViewBox(QRectF(image * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize));
        for (int scale : kSharpScales) {
            QPixmap pixmap(kTreeImageSize * scale, kTreeImageSize * scale);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
            painter.end();
            icon.addPixmap(pixmap);
        }
        icons.push_back(icon);
    }
    return icons;
}

// The sliders of the form itself, not the scroll bars of its lists.
bool IsOwnSlider(const QAbstractSlider* slider) {
    for (const QWidget* up = slider->parentWidget(); up != nullptr; up = up->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(up) != nullptr) return false;
    return true;
}

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CProcessorDialog::CProcessorDialog(const ProcessorDialogIds& ids, QWidget* parent, ImageHandle sourceImage,
                                   ImageHandle workingImage)
    : CDialog(parent),
      ids_(ids),
      sourceImage_(sourceImage),
      workingImage_(workingImage),
      levels_(CurrentProcessorConfig().levels),
      zoneHigh_(levels_ - 1) {
    ListComponents();
}

CProcessorDialog::~CProcessorDialog() = default;

void CProcessorDialog::ListComponents() {
    const HostServices& host = Host();
    if (host.enumComponents == nullptr) return;
    int count = 0;
    if (host.enumComponents(HostCookieValue(), 1, &count, nullptr, nullptr, nullptr) == 0) count = 0;
    components_.reserve(static_cast<std::size_t>(std::max(count, 0)));
    // A component that the host fails to report is left out.
    for (int entry = 0; entry < count; ++entry) {
        int id = 0;
        char name[kTextSize] = {};
        Sample tint[3] = {};
        int selected = 0;
        if (host.enumComponents(HostCookieValue(), 0, &id, name, tint, &selected) == 0) continue;
        name[kTextSize - 1] = '\0';
        const QColor colour(SampleToByte(tint[0]), SampleToByte(tint[1]), SampleToByte(tint[2]));
        components_.push_back({id, ImageHistogram(), colour, QString::fromUtf8(name)});
        if (selected != 0) selectedIds_.push_back(id);
    }
}

void CProcessorDialog::AttachControls(const ProcessorDialogControls& controls) {
    controls_ = controls;
    MapClick(controls_.cumulativeToggle, [this] {
        cumulative_ = controls_.cumulativeToggle->GetCheck();
        OnCumulativeChanged();
    });
    MapClick(controls_.lowDownButton, [this] {
        if (zoneLow_ > 0) MoveZones(zoneLow_ - 1, zoneHigh_);
    });
    MapClick(controls_.lowUpButton, [this] {
        if (zoneLow_ < zoneHigh_ - 1) MoveZones(zoneLow_ + 1, zoneHigh_);
    });
    MapClick(controls_.highDownButton, [this] {
        if (zoneLow_ + 1 < zoneHigh_) MoveZones(zoneLow_, zoneHigh_ - 1);
    });
    MapClick(controls_.highUpButton, [this] {
        if (zoneHigh_ < levels_ - 1) MoveZones(zoneLow_, zoneHigh_ + 1);
    });
    MapClick(controls_.removeZonesButton, [this] {
        if (zoneLow_ != 0 || zoneHigh_ != levels_ - 1) MoveZones(0, levels_ - 1);
    });
    MapClick(controls_.logToggle, [this] { OnLogToggle(); });
    MapClick(controls_.gridToggle, [this] { OnGridToggle(); });
    MapSelChange(controls_.componentCombo, [this] { OnChannelSelChange(); });
    for (QAbstractSlider* slider : findChildren<QAbstractSlider*>()) {
        if (!IsOwnSlider(slider)) continue;
        MapScroll(slider, [this, slider](int action, int position) {
            if (slider->orientation() == Qt::Horizontal) {
                OnHScrollHook(action, position, slider);
            } else {
                OnVScrollHook(action, position, slider);
            }
        });
    }
}

std::unique_ptr<CHistogramGraph> CProcessorDialog::CreateGraph() {
    return std::make_unique<CHistogramGraph>(levels_);
}

void CProcessorDialog::SetChangesPending(bool pending, bool allComponents) {
    if (changesPending_ && !pending) RefreshHistograms(allComponents);
    changesPending_ = pending;
}

bool CProcessorDialog::OnHScrollHook(int /*action*/, int /*position*/, QAbstractSlider* /*slider*/) {
    return false;
}

bool CProcessorDialog::OnVScrollHook(int /*action*/, int /*position*/, QAbstractSlider* /*slider*/) {
    return false;
}

void CProcessorDialog::OnChannelChanged(int /*previousId*/) {}

void CProcessorDialog::OnZonesChanged() {
    SetChangesPending(false, false);
}

void CProcessorDialog::OnCumulativeChanged() {}

void CProcessorDialog::DoDataExchange(DataExchange& exchange) {
    CDialog::DoDataExchange(exchange);
    if (graph_) exchange.Control(graph_.get(), ids_.graph);
    exchange.Control(controls_.componentTree, ids_.componentTree);
    exchange.Control(controls_.componentCombo, ids_.componentCombo);
    const std::pair<CImageButton*, const ButtonIds*> buttons[] = {
        {controls_.logToggle, &ids_.logToggle},
        {controls_.gridToggle, &ids_.gridToggle},
        {controls_.cumulativeToggle, &ids_.cumulativeToggle},
        {controls_.lowDownButton, &ids_.lowDownButton},
        {controls_.lowUpButton, &ids_.lowUpButton},
        {controls_.highDownButton, &ids_.highDownButton},
        {controls_.highUpButton, &ids_.highUpButton},
        {controls_.removeZonesButton, &ids_.removeZonesButton},
        {controls_.applyButton, &ids_.applyButton},
        {controls_.commitButton, &ids_.commitButton},
        {controls_.cancelButton, &ids_.cancelButton},
    };
    for (const auto& [button, id] : buttons)
        exchange.Control(button, id->id);
}

void CProcessorDialog::PlaceGraph() {
    graph_ = CreateGraph();
    QWidget* frame = controls_.graphFrame;
    auto* layout = frame->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(frame);  // owned by the frame
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(graph_.get());
}

void CProcessorDialog::SetUpButtons() {
    SetButtonLooks({
        {controls_.logToggle, kLogTip, ids_.logToggle.activeIcon, ids_.logToggle.inactiveIcon},
        {controls_.gridToggle, kGridTip, ids_.gridToggle.activeIcon, ids_.gridToggle.inactiveIcon},
        {controls_.cumulativeToggle, kCumulativeTip, ids_.cumulativeToggle.activeIcon,
         ids_.cumulativeToggle.inactiveIcon},
        {controls_.lowDownButton, kLowDownTip, ids_.lowDownButton.activeIcon,
         ids_.lowDownButton.inactiveIcon},
        {controls_.lowUpButton, kLowUpTip, ids_.lowUpButton.activeIcon, ids_.lowUpButton.inactiveIcon},
        {controls_.highDownButton, kHighDownTip, ids_.highDownButton.activeIcon,
         ids_.highDownButton.inactiveIcon},
        {controls_.highUpButton, kHighUpTip, ids_.highUpButton.activeIcon, ids_.highUpButton.inactiveIcon},
        {controls_.removeZonesButton, kRemoveZonesTip, ids_.removeZonesButton.activeIcon,
         ids_.removeZonesButton.inactiveIcon},
        {controls_.applyButton, kApplyTip, ids_.applyButton.activeIcon, ids_.applyButton.inactiveIcon},
        {controls_.commitButton, kCommitTip, ids_.commitButton.activeIcon, ids_.commitButton.inactiveIcon},
        {controls_.cancelButton, kCancelTip, ids_.cancelButton.activeIcon, ids_.cancelButton.inactiveIcon},
    });
}

void CProcessorDialog::OnInitDialog() {
    PlaceGraph();
    const bool logScale = ReadFlag(kLogGraphKey, false);
    const bool gridLines = ReadFlag(kGridLinesKey, true);
    CDialog::OnInitDialog();
    SetUpButtons();
    controls_.componentTree->SetImageList(ImageListIcons(ids_.treeImages, kTreeImageCount));

    for (const ChannelInfo& channel : components_) {
        controls_.componentTree->AddItem(channel.name, channel.id, 1);
        controls_.componentCombo->addItem(channel.name);
    }
    controls_.componentCombo->setCurrentIndex(-1);
    for (ChannelInfo& channel : components_) {
        if (std::find(selectedIds_.begin(), selectedIds_.end(), channel.id) == selectedIds_.end()) continue;
        channel.histogram.Resize(levels_);
        channel.histogram.ComputeChannel(workingImage_, channel.id, false);
        ShowSeries(channel.id, true);
        controls_.componentTree->SetItemTicked(channel.id, true);
    }
    if (!selectedIds_.empty()) {
        const int index = FindChannelIndex(selectedIds_.front());
        if (index >= 0) {
            currentComponent_ = selectedIds_.front();
            controls_.componentCombo->setCurrentIndex(index);
        }
    }

    controls_.componentTree->model().callback = [this](int key, int /*ticked*/) {
        Guard([&] { OnTreeCheckChanged(key); });
    };
    graph_->zoneCallback = [this](int low, int high) { Guard([&] { OnGraphZonesChanged(low, high); }); };

    graph_->SetLogScale(logScale);
    graph_->gridOn = gridLines;
    controls_.logToggle->SetCheck(logScale);
    controls_.gridToggle->SetCheck(gridLines);
    graph_->update();
    UpdateZoneButtons();
    controls_.cumulativeToggle->SetCheck(cumulative_);
    controls_.commitButton->setEnabled(false);
}

void CProcessorDialog::ComputeChannelHistogram(int id, bool reset) {
    ChannelInfo* channel = FindChannel(id);
    if (channel == nullptr) return;
    if (reset) channel->histogram.Reset();
    if (channel->histogram.valid) return;
    WaitCursor wait;
    channel->histogram.Resize(levels_);
    channel->histogram.ComputeChannel(workingImage_, id, false);
}

void CProcessorDialog::RefreshHistograms(bool allComponents) {
    if (allComponents) {
        for (ChannelInfo& channel : components_)
            if (channel.histogram.valid) ComputeChannelHistogram(channel.id, true);
    } else {
        if (!IsTicked(currentComponent_)) return;
        ComputeChannelHistogram(currentComponent_, true);
    }
    if (graph_) graph_->update();
}

CProcessorDialog::ChannelInfo* CProcessorDialog::FindChannel(int id) {
    const int index = FindChannelIndex(id);
    return index >= 0 ? &components_[static_cast<std::size_t>(index)] : nullptr;
}

int CProcessorDialog::FindChannelIndex(int id) const {
    if (id == kNoComponent) return -1;
    for (std::size_t index = 0; index < components_.size(); ++index)
        if (components_[index].id == id) return static_cast<int>(index);
    return -1;
}

const CProcessorDialog::ChannelInfo* CProcessorDialog::FirstSelectedChannel() const {
    if (components_.empty()) return nullptr;
    const int index = selectedIds_.empty() ? -1 : FindChannelIndex(selectedIds_.front());
    return &components_[static_cast<std::size_t>(std::max(index, 0))];
}

bool CProcessorDialog::WithdrawPreview(bool& shown) {
    if (!shown || cumulative_) return false;
    RestoreSource(sourceImage_, workingImage_);
    shown = false;
    controls_.commitButton->setEnabled(false);
    return true;
}

void CProcessorDialog::ApplyFailed() {
    controls_.commitButton->setEnabled(false);
    RefreshHistograms(true);
}

bool CProcessorDialog::IsTicked(int id) const {
    return FindChannelIndex(id) >= 0 && controls_.componentTree->IsItemTicked(id) != 0;
}

int CProcessorDialog::CountTicked() const {
    return static_cast<int>(
        std::count_if(components_.begin(), components_.end(),
                      [this](const ChannelInfo& channel) { return IsTicked(channel.id); }));
}

void CProcessorDialog::ShowSeries(int id, bool show) {
    ChannelInfo* channel = FindChannel(id);
    if (channel == nullptr || !graph_) return;
    if (show) {
        graph_->AddSeries(&channel->histogram, channel->colour);
    } else {
        graph_->RemoveSeries(&channel->histogram);
    }
}

void CProcessorDialog::UpdateZoneButtons() {
    controls_.lowDownButton->setEnabled(zoneLow_ != 0);
    controls_.lowUpButton->setEnabled(zoneLow_ < zoneHigh_ - 1);
    controls_.highDownButton->setEnabled(zoneLow_ + 1 < zoneHigh_);
    controls_.highUpButton->setEnabled(zoneHigh_ < levels_ - 1);
    controls_.removeZonesButton->setEnabled(zoneLow_ != 0 || zoneHigh_ < levels_ - 1);
    if (graph_) graph_->SetZones(zoneLow_, zoneHigh_);
}

void CProcessorDialog::OnTreeCheckChanged(int key) {
    ComputeChannelHistogram(key, false);
    for (const ChannelInfo& channel : components_)
        ShowSeries(channel.id, IsTicked(channel.id));
    if (CountTicked() != 1) return;
    for (std::size_t index = 0; index < components_.size(); ++index) {
        if (!IsTicked(components_[index].id)) continue;
        controls_.componentCombo->setCurrentIndex(static_cast<int>(index));
        OnChannelSelChange();
        return;
    }
}

void CProcessorDialog::OnChannelSelChange() {
    const int index = controls_.componentCombo->currentIndex();
    if (index < 0 || index >= static_cast<int>(components_.size())) return;
    const int id = components_[static_cast<std::size_t>(index)].id;
    if (id == currentComponent_) return;
    SetChangesPending(false, false);
    const int previous = currentComponent_;
    currentComponent_ = id;
    ComputeChannelHistogram(id, false);
    if (!IsTicked(id)) controls_.componentTree->SetItemTicked(id, true);
    OnChannelChanged(previous);
}

void CProcessorDialog::OnGraphZonesChanged(int low, int high) {
    MoveZones(low, high);
}

void CProcessorDialog::MoveZones(int low, int high) {
    zoneHigh_ = high;
    zoneLow_ = low;
    UpdateZoneButtons();
    OnZonesChanged();
}

void CProcessorDialog::OnLogToggle() {
    const bool on = controls_.logToggle->GetCheck();
    graph_->SetLogScale(on);
    WriteFlag(kLogGraphKey, on);
}

void CProcessorDialog::OnGridToggle() {
    const bool on = controls_.gridToggle->GetCheck();
    graph_->gridOn = on;
    graph_->update();
    WriteFlag(kGridLinesKey, on);
}

}  // namespace qorv
