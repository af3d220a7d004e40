// A stand-in user for the tests that run plug-in dialogs: accepts every
// modal dialog as it opens.
#pragma once

#include <QTimer>

#include <string>
#include <vector>

namespace qorv::studio::testing {

// While it lives, presses OK on each modal dialog as it opens and notes its
// title.
class DialogAccepter {
  public:
    DialogAccepter();
    const std::vector<std::string>& titles() const { return titles_; }

  private:
    QTimer timer_;
    std::vector<std::string> titles_;
};

}  // namespace qorv::studio::testing
