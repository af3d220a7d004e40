// The push button of the dialogs, a QPushButton that always takes the focus
// when clicked: an edit's focus-lost handler then runs before the click's.
#pragma once

#include <QPushButton>

namespace qorv {

class CButton : public QPushButton {
    Q_OBJECT

  public:
    explicit CButton(QWidget* parent = nullptr);
};

}  // namespace qorv
