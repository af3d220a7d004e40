// The five slider rows of the processing dialogs (kernel, pixel map, tone
// curve): the variable's name as a label, a trackbar from 0 to 100 and an
// edit with the current value.  A trackbar position p gives the value
// minimum + (maximum - minimum) x p / 101; a typed value is kept inside the
// range and moves the trackbar.
#pragma once

#include "platform/data_exchange.h"
#include "plugins/common/user_variable.h"
#include "plugins/common/widgets/dialog_message_map.h"

#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <array>
#include <functional>

namespace qorv {

struct SliderRowControls {
    QLabel* label;
    QAbstractSlider* slider;
    QLineEdit* edit;
};
struct SliderRowIds {
    int label;
    int slider;
    int edit;
};

class VariableSliderRows {
  public:
    // setValue(row, value): the dialog's reaction to a new value of the
    // variable of that row (from the trackbar or the edit).
    using SetValue = std::function<void(int row, double value)>;

    void Attach(const std::array<SliderRowControls, kUserVariableCount>& controls,
                const std::array<SliderRowIds, kUserVariableCount>& ids);
    // The rows of a form that names them alike in every processor
    // (variableLabelA, variableSliderA, variableEditA to ...E), with the ids
    // of each kind of control from A to E.
    template <typename Form>
    void AttachForm(const Form& form, const VariableRowIdList& labels, const VariableRowIdList& sliders,
                    const VariableRowIdList& edits);
    void DoDataExchange(DataExchange& exchange) const;
    // The edits report their value when they lose the focus.
    void Connect(const DialogMessageMap& map, const UserVariables& variables, const SetValue& setValue);

    // Ranges 0 to 100, a tick at every position.
    void OnInitDialog();
    // Each row: when show and the variable is used, "name:" with the
    // trackbar in the middle and the value; else "(unused):", at 0 and
    // empty; enabled only in the first case.
    void Show(const UserVariables& variables, bool show);

    // The row of a trackbar, or -1.
    int RowOf(const QAbstractSlider* slider) const;
    // A trackbar moved to position: shows and gives the new value.
    double OnSlider(const UserVariables& variables, int row, int position);

  private:
    void OnEdit(const UserVariables& variables, int row, const SetValue& setValue);

    std::array<SliderRowControls, kUserVariableCount> controls_{};
    std::array<SliderRowIds, kUserVariableCount> ids_{};
};

template <typename Form>
void VariableSliderRows::AttachForm(const Form& form, const VariableRowIdList& labels,
                                    const VariableRowIdList& sliders, const VariableRowIdList& edits) {
    std::array<SliderRowIds, kUserVariableCount> ids{};
    for (int row = 0; row < kUserVariableCount; ++row)
        ids[row] = {labels[row], sliders[row], edits[row]};
    Attach({{{form.variableLabelA, form.variableSliderA, form.variableEditA},
             {form.variableLabelB, form.variableSliderB, form.variableEditB},
             {form.variableLabelC, form.variableSliderC, form.variableEditC},
             {form.variableLabelD, form.variableSliderD, form.variableEditD},
             {form.variableLabelE, form.variableSliderE, form.variableEditE}}},
           ids);
}

}  // namespace qorv
