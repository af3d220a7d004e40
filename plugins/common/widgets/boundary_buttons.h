// The four boundary-mode buttons of the processing dialogs that read
// outside the image (kernel, pixel map, resampling) and the field of the
// constant that the Constant mode reads: the buttons act as one group of
// which exactly one stays pressed, and the constant is kept in [0, 1].  A
// dialog whose constant is chosen otherwise (a fill colour) has no field.
#pragma once

#include "framework/widgets/image_button.h"
#include "platform/data_exchange.h"
#include "plugins/common/widgets/dialog_message_map.h"

#include <qorv/abi.h>

#include <QLineEdit>

#include <array>
#include <functional>

namespace qorv {

inline constexpr int kBoundaryModeCount = 4;

struct BoundaryButtonIds {
    // Mirror, Periodic, Extended Edge, Constant: the button and its icons
    // (pressed, released).
    std::array<int, kBoundaryModeCount> buttons;
    std::array<int, kBoundaryModeCount> pressedIcons;
    std::array<int, kBoundaryModeCount> releasedIcons;
    int constantEdit;
};

// The ids from a processor's resource ids, which carry the same names in
// every processor with a constant field: QORV_BOUNDARY_BUTTON_IDS(pixelfn_ids).
#define QORV_BOUNDARY_BUTTON_IDS(ids)                                                               \
    (::qorv::BoundaryButtonIds{                                                                     \
        {ids::kMirrorButton, ids::kPeriodicButton, ids::kExtendedEdgeButton, ids::kConstantButton}, \
        {ids::kIconMirror, ids::kIconPeriodic, ids::kIconExtendedEdge, ids::kIconConstant},         \
        {ids::kIconMirrorReleased, ids::kIconPeriodicReleased, ids::kIconExtendedEdgeReleased,      \
         ids::kIconConstantReleased},                                                               \
        ids::kConstantEdit})

class BoundaryButtons {
  public:
    // constantFormat: 'g' ("%lg") or 'f' ("%f"), how the field shows the
    // constant.
    explicit BoundaryButtons(char constantFormat) : constantFormat_(constantFormat) {}

    // constantEdit may be null: no constant field.
    void Attach(const std::array<CImageButton*, kBoundaryModeCount>& buttons, QLineEdit* constantEdit,
                const BoundaryButtonIds& ids);
    // The buttons and the field of a form that names them alike in every
    // processor with a constant field (mirrorButton, periodicButton,
    // extendedEdgeButton, constantButton, constantEdit).
    template <typename Form>
    void AttachForm(const Form& form, const BoundaryButtonIds& ids) {
        Attach({form.mirrorButton, form.periodicButton, form.extendedEdgeButton, form.constantButton},
               form.constantEdit, ids);
    }
    void DoDataExchange(DataExchange& exchange) const;
    // changed runs after the mode or the constant changed.
    void Connect(const DialogMessageMap& map, const std::function<void()>& changed);

    // Icons, tooltips, the pressed button and the constant field.
    void OnInitDialog();

    BoundaryMode mode() const { return mode_; }
    double constant() const { return constant_; }

  private:
    void OnButton(int mode, const std::function<void()>& changed);
    void OnConstant(const std::function<void()>& changed);
    void ShowConstant();

    char constantFormat_;
    std::array<CImageButton*, kBoundaryModeCount> buttons_{};
    QLineEdit* constantEdit_ = nullptr;
    BoundaryButtonIds ids_{};
    BoundaryMode mode_ = BoundaryMode::Mirror;
    double constant_ = 0.0;
};

}  // namespace qorv
