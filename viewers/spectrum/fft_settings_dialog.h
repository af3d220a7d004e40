// The modeless settings window that all spectrum viewer instances share: it
// holds every instance's record, shows the record of the instance in focus,
// and asks the host to update that instance after each change.
#pragma once

#include "platform/dialog.h"
#include "viewers/spectrum/spectrum_settings.h"

#include <memory>

namespace Ui {
class FftSettingsDialog;
}

namespace qorv {

class CFftSettingsDialog : public CDialog {
    Q_OBJECT

  public:
    // Builds the window hidden, showing no record.
    explicit CFftSettingsDialog(QWidget* parent);
    ~CFftSettingsDialog() override;

    // The window lives beside the host's window; it is never run modally.
    int DoModal() { return kIdCancel; }

    void AddInstance(int id);
    void RemoveInstance(int id);
    FftViewerSettings* FindRecord(int id);
    bool HasRecords() const { return !records_.empty(); }
    // Shows the identifier's record; with none, no record is current.
    void SelectInstance(int id);

  protected:
    void OnInitDialog() override;
    // Enter and Escape leave the window as it is.
    void OnOK() override {}
    void OnCancel() override {}

  private:
    void ShowRecord(const FftViewerSettings* record);
    // Changes the current record, shows it and asks for its update.
    template <class Change>
    void ChangeCurrent(Change&& change);
    void OnToggleScale();
    void OnViewModulus();
    void OnViewReal();
    void OnViewImaginary();
    void OnHScroll(bool endOfScroll, int position);

    std::unique_ptr<Ui::FftSettingsDialog> ui_;
    SettingsRecords records_;
    int currentId_ = 0;
};

}  // namespace qorv
