// The default-properties dialog: the size and kind of a new image.
#include "formats/common/dialog_fields.h"
#include "platform/dialog.h"
#include "qrv_dialogs.h"
#include "resource.h"
#include "ui_qrv_default_props.h"

namespace qorv {

namespace {

constexpr int kMaxSide = 32767;

class QrvDefaultPropsDialog final : public CDialog {
  public:
    QrvDefaultPropsDialog(QWidget* parent, const QrvImageSpec& defaults)
        : CDialog(parent), values_(defaults) {
        form_.setupUi(this);
        widthEdit_ = AttachSpin(form_.widthSpin, IDC_QRV_WIDTH_SPIN, IDC_QRV_WIDTH, 1, kMaxSide);
        heightEdit_ = AttachSpin(form_.heightSpin, IDC_QRV_HEIGHT_SPIN, IDC_QRV_HEIGHT, 1, kMaxSide);
    }

    const QrvImageSpec& values() const { return values_; }

  protected:
    void DoDataExchange(DataExchange& exchange) override {
        exchange.Control(form_.grayCheck, IDC_QRV_GRAYSCALE);
        exchange.Control(form_.alphaCheck, IDC_QRV_ALPHA);
        exchange.Check(form_.grayCheck, values_.gray);
        exchange.Check(form_.alphaCheck, values_.alpha);
        if (!exchange.Saving()) {
            widthEdit_->setText(QString::number(values_.width));
            heightEdit_->setText(QString::number(values_.height));
        }
    }

    void OnInitDialog() override {
        CDialog::OnInitDialog();
        SetUpDialogButtons(form_.okButton, IDI_QRV_OK, form_.cancelButton, IDI_QRV_CANCEL);
    }

    void OnOK() override {
        long long width = 0, height = 0;
        if (!ReadNumberField(widthEdit_, 1, kMaxSide, width) ||
            !ReadNumberField(heightEdit_, 1, kMaxSide, height))
            return;
        UpdateData(true);
        values_.width = static_cast<int>(width);
        values_.height = static_cast<int>(height);
        EndDialog(kIdOk);
    }

  private:
    Ui::QrvDefaultPropsDialog form_;
    QrvImageSpec values_;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
};

}  // namespace

bool RunQrvDefaultPropsDialog(HWND parent, QrvImageSpec& defaults) {
    RequireApplication();
    QrvDefaultPropsDialog dialog(parent, defaults);
    if (dialog.DoModal() != kIdOk) return false;
    defaults = dialog.values();
    return true;
}

}  // namespace qorv
