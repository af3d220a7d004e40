// A stand-in user for the tests that run plug-in dialogs: accepts every
// modal dialog as it opens.
#pragma once

#include <QObject>

#include <string>
#include <vector>

namespace qorv::studio::testing {

// While it lives, presses OK on each modal dialog as it opens and notes its
// title.  A message that OK raises refuses the answers: it is noted and
// closed, and every dialog after it cancelled, so that answers a dialog
// refuses fail a test instead of hanging it.
class DialogAccepter {
  public:
    DialogAccepter();
    DialogAccepter(const DialogAccepter&) = delete;
    DialogAccepter& operator=(const DialogAccepter&) = delete;

    const std::vector<std::string>& titles() const { return titles_; }
    const std::vector<std::string>& refusals() const { return refusals_; }

  private:
    void Next();
    void Answer();

    // Ends the polls that are still to come with the accepter.
    QObject context_;
    std::vector<std::string> titles_;
    std::vector<std::string> refusals_;
};

}  // namespace qorv::studio::testing
