// The modal dialog base of the histogram processors.  It lists the image's
// components as the host reports them, keeps one histogram per component and
// shows those of the ticked components in its graph, lets the user pick the
// component to process and the domain window (the exclusion zones below and
// above it), and keeps the cumulative mode.  Each derived dialog brings its
// own form holding the base's controls under its own ids, adds its controls,
// preview and processing through the virtual hooks, and runs Apply.
#pragma once

#include "framework/core/image_histogram.h"
#include "framework/widgets/check_tree_combo_box.h"
#include "framework/widgets/histogram_graph.h"
#include "framework/widgets/image_button.h"
#include "platform/dialog.h"

#include <qorv/abi.h>

#include <QAbstractSlider>
#include <QColor>
#include <QComboBox>
#include <QString>

#include <limits>
#include <memory>
#include <vector>

namespace qorv {

// A button's id with the icons it shows: active (pressed) and inactive.
struct ButtonIds {
    int id;
    int activeIcon;
    int inactiveIcon = 0;
};

// The ids under which a derived dialog's form holds the base's controls.
struct ProcessorDialogIds {
    int graph;
    int componentTree;
    int componentCombo;
    ButtonIds logToggle;
    ButtonIds gridToggle;
    ButtonIds cumulativeToggle;
    ButtonIds lowDownButton;
    ButtonIds lowUpButton;
    ButtonIds highDownButton;
    ButtonIds highUpButton;
    ButtonIds removeZonesButton;
    ButtonIds applyButton;
    ButtonIds commitButton;
    ButtonIds cancelButton;
    // Three 16-pixel images side by side for the component tree: the root,
    // inner items and components.
    int treeImages;
};

// The base ids from a processor's resource ids, which carry the same names
// in every processor: QORV_PROCESSOR_DIALOG_IDS(levels_ids).
#define QORV_PROCESSOR_DIALOG_IDS(ids)                                             \
    (::qorv::ProcessorDialogIds{                                                   \
        ids::kGraph,                                                               \
        ids::kComponentTree,                                                       \
        ids::kComponentCombo,                                                      \
        {ids::kLogToggle, ids::kIconLogScale, ids::kIconLinearScale},              \
        {ids::kGridToggle, ids::kIconGridOn, ids::kIconGridOff},                   \
        {ids::kCumulativeToggle, ids::kIconCumulativeOn, ids::kIconCumulativeOff}, \
        {ids::kLowDownButton, ids::kIconLowDown},                                  \
        {ids::kLowUpButton, ids::kIconLowUp},                                      \
        {ids::kHighDownButton, ids::kIconHighDown},                                \
        {ids::kHighUpButton, ids::kIconHighUp},                                    \
        {ids::kRemoveZonesButton, ids::kIconRemoveZones},                          \
        {ids::kApplyButton, ids::kIconApply},                                      \
        {ids::kCommitButton, ids::kIconCommit},                                    \
        {ids::kCancelButton, ids::kIconCancel},                                    \
        ids::kTreeImages,                                                          \
    })

// The base's controls in a derived dialog's form.  graphFrame is the place
// that the graph fills.
struct ProcessorDialogControls {
    QWidget* graphFrame;
    CCheckTreeComboBox* componentTree;
    QComboBox* componentCombo;
    CImageButton* logToggle;
    CImageButton* gridToggle;
    CImageButton* cumulativeToggle;
    CImageButton* lowDownButton;
    CImageButton* lowUpButton;
    CImageButton* highDownButton;
    CImageButton* highUpButton;
    CImageButton* removeZonesButton;
    CImageButton* applyButton;
    CImageButton* commitButton;
    CImageButton* cancelButton;
};

// The base's controls of a derived dialog's form, which names them alike in
// every processor: AttachControls(ProcessorControlsOf(*ui_)).
template <typename Form>
ProcessorDialogControls ProcessorControlsOf(const Form& form) {
    return {form.graphFrame,     form.componentTree,    form.componentCombo,    form.logToggle,
            form.gridToggle,     form.cumulativeToggle, form.lowDownButton,     form.lowUpButton,
            form.highDownButton, form.highUpButton,     form.removeZonesButton, form.applyButton,
            form.commitButton,   form.cancelButton};
}

class CProcessorDialog : public CDialog {
    Q_OBJECT

  public:
    struct ChannelInfo {
        int id;
        ImageHistogram histogram;
        QColor colour;
        QString name;
    };

    // currentComponent before the user has picked one.
    static constexpr int kNoComponent = std::numeric_limits<int>::min();

    // Lists the host's components; the derived dialog then builds its form
    // and hands the base's controls to AttachControls.
    CProcessorDialog(const ProcessorDialogIds& ids, QWidget* parent, ImageHandle sourceImage,
                     ImageHandle workingImage);
    ~CProcessorDialog() override;

    // Repeats the last Apply on further planes without showing anything: the
    // repeat of a kept dialog.
    virtual bool ReapplyToImage(bool doColour, bool doAlpha, ImageHandle srcColour, ImageHandle srcAlpha,
                                ImageHandle dstColour, ImageHandle dstAlpha) = 0;

    const std::vector<ChannelInfo>& components() const { return components_; }
    const std::vector<int>& selectedIds() const { return selectedIds_; }
    int currentComponent() const { return currentComponent_; }
    int zoneLow() const { return zoneLow_; }
    int zoneHigh() const { return zoneHigh_; }
    int levels() const { return levels_; }
    bool cumulative() const { return cumulative_; }
    bool changesPending() const { return changesPending_; }
    CHistogramGraph* graph() const { return graph_.get(); }

  protected:
    // Binds the base's controls and connects their notifications; called once
    // by the derived constructor after its form is built.
    void AttachControls(const ProcessorDialogControls& controls);

    // The hooks.
    virtual std::unique_ptr<CHistogramGraph> CreateGraph();
    virtual void SetChangesPending(bool pending, bool allComponents);
    // A slider of the dialog moved: the action (QAbstractSlider::SliderAction)
    // and the position it moves to.  True when handled.
    virtual bool OnHScrollHook(int action, int position, QAbstractSlider* slider);
    virtual bool OnVScrollHook(int action, int position, QAbstractSlider* slider);
    virtual void OnChannelChanged(int previousId);
    virtual void OnZonesChanged();
    virtual void OnCumulativeChanged();

    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

    // For the derived dialogs.
    void RefreshHistograms(bool allComponents);
    void ComputeChannelHistogram(int id, bool reset);
    ChannelInfo* FindChannel(int id);
    int FindChannelIndex(int id) const;
    bool IsTicked(int id) const;
    int CountTicked() const;
    void ShowSeries(int id, bool show);
    void UpdateZoneButtons();
    // The component whose id the host flagged first as selected, else the
    // first component; null when there is none.
    const ChannelInfo* FirstSelectedChannel() const;
    // A preview that stands in the destination (shown) while the cumulative
    // mode is off is withdrawn: the source goes back into the working image,
    // the host hears it by a change notice that names no plane, and Commit
    // goes off until another Apply succeeds.  True when it was withdrawn;
    // the derived dialog then shows the histograms of the image afresh.
    bool WithdrawPreview(bool& shown);
    // After an Apply that failed or was cancelled, which leaves the source in
    // the working image: no result stands, so Commit goes off, and the
    // histograms are those of the image again.
    void ApplyFailed();

    const ProcessorDialogIds ids_;
    ProcessorDialogControls controls_{};
    std::unique_ptr<CHistogramGraph> graph_;
    std::vector<ChannelInfo> components_;  // never resized after construction: the graph points into it
    std::vector<int> selectedIds_;
    ImageHandle sourceImage_;
    ImageHandle workingImage_;
    int levels_;
    int currentComponent_ = kNoComponent;
    int zoneLow_ = 0;
    int zoneHigh_;
    bool changesPending_ = false;
    // On in the base; every histogram processor starts with it off.
    bool cumulative_ = true;

  private:
    void ListComponents();
    void PlaceGraph();
    void SetUpButtons();
    void OnTreeCheckChanged(int key);
    void OnChannelSelChange();
    void OnGraphZonesChanged(int low, int high);
    void MoveZones(int low, int high);
    void OnLogToggle();
    void OnGridToggle();
};

}  // namespace qorv
