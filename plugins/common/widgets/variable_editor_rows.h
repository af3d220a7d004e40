// The five editor rows in which the definition editors (kernel, pixel map,
// tone curve) define the user variables: a box that makes the variable used,
// its name, its minimum ("From:") and its maximum ("To:").  Every change of
// a field's text is stored, also one made by the editor's own refresh, so a
// refresh writes back what it shows.
#pragma once

#include "platform/data_exchange.h"
#include "plugins/common/user_variable.h"
#include "plugins/common/widgets/dialog_message_map.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <array>
#include <functional>

namespace qorv {

struct VariableRowControls {
    QAbstractButton* check;
    QLineEdit* name;
    QLineEdit* from;
    QLineEdit* to;
};
struct VariableRowIds {
    int check;
    int name;
    int from;
    int to;
};

class VariableEditorRows {
  public:
    // boundsFormat: 'g' ("%lg") or 'f' ("%f") for the minimum and maximum.
    VariableEditorRows(UserVariables& variables, char boundsFormat);

    // Binds the controls; refresh runs after a box was clicked, to show the
    // whole editor again (the rows included).
    void Attach(const std::array<VariableRowControls, kUserVariableCount>& controls,
                const std::array<VariableRowIds, kUserVariableCount>& ids);
    // The rows of a form that names them alike in every editor
    // (variableCheckA, variableNameA, variableFromA, variableToA to ...E),
    // with the ids of each kind of control from A to E.
    template <typename Form>
    void AttachForm(const Form& form, const VariableRowIdList& checks, const VariableRowIdList& names,
                    const VariableRowIdList& froms, const VariableRowIdList& tos);
    void DoDataExchange(DataExchange& exchange) const;
    void Connect(const DialogMessageMap& map, const std::function<void()>& refresh);

    // At most kMaxVariableNameLength characters can be typed into a name
    // field; a longer name read from a file is shown and kept whole.
    void OnInitDialog();
    // Each row shows its variable: name and bounds when used, else empty
    // and disabled.
    void Show();
    // The first step of OK: false, after the message and with the focus in
    // the name field, when a used variable has no name.
    bool Validate(QWidget* parent);

    // The variables the rows edit (a copy of the definition's).
    void Rebind(UserVariables& variables) { variables_ = &variables; }

  private:
    UserVariables* variables_;
    char boundsFormat_;
    std::array<VariableRowControls, kUserVariableCount> controls_{};
    std::array<VariableRowIds, kUserVariableCount> ids_{};
};

template <typename Form>
void VariableEditorRows::AttachForm(const Form& form, const VariableRowIdList& checks,
                                    const VariableRowIdList& names, const VariableRowIdList& froms,
                                    const VariableRowIdList& tos) {
    std::array<VariableRowIds, kUserVariableCount> ids{};
    for (int row = 0; row < kUserVariableCount; ++row)
        ids[row] = {checks[row], names[row], froms[row], tos[row]};
    Attach({{{form.variableCheckA, form.variableNameA, form.variableFromA, form.variableToA},
             {form.variableCheckB, form.variableNameB, form.variableFromB, form.variableToB},
             {form.variableCheckC, form.variableNameC, form.variableFromC, form.variableToC},
             {form.variableCheckD, form.variableNameD, form.variableFromD, form.variableToD},
             {form.variableCheckE, form.variableNameE, form.variableFromE, form.variableToE}}},
           ids);
}

}  // namespace qorv
