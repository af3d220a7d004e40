// The new-file dialog: the number of images, and the size and kind of each.
#include "formats/common/dialog_fields.h"
#include "formats/common/image_document.h"
#include "platform/dialog.h"
#include "platform/edit_text.h"
#include "platform/message_box.h"
#include "qrv_dialogs.h"
#include "qrv_limits.h"
#include "resource.h"
#include "ui_qrv_new_file.h"

#include <QStringList>

#include <algorithm>

namespace qorv {

namespace {

constexpr int kMaxSide = 32767;
constexpr int kMaxImageCount = 32767;

int ReadDecimal(const QLineEdit* edit) {
    bool number = false;
    const int value = edit->text().toInt(&number);
    return number ? value : 0;
}

class QrvNewFileDialog final : public CDialog {
  public:
    QrvNewFileDialog(QWidget* parent, const QrvImageSpec& defaults)
        : CDialog(parent), defaultSpec_(defaults) {
        form_.setupUi(this);
        countEdit_ = AttachSpin(form_.countSpin, IDC_QRV_COUNT_SPIN, IDC_QRV_IMAGE_COUNT, 1, kMaxImageCount);
        widthEdit_ = AttachSpin(form_.widthSpin, IDC_QRV_WIDTH_SPIN, IDC_QRV_WIDTH, 1, kMaxSide);
        heightEdit_ = AttachSpin(form_.heightSpin, IDC_QRV_HEIGHT_SPIN, IDC_QRV_HEIGHT, 1, kMaxSide);
        MapTextChange(countEdit_, [this] { OnImageCount(); });
        MapSelChange(form_.imageList, [this] { ShowSpec(); });
        MapTextChange(widthEdit_, [this] { specs_[current_].width = ReadDecimal(widthEdit_); });
        MapTextChange(heightEdit_, [this] { specs_[current_].height = ReadDecimal(heightEdit_); });
        MapClick(form_.grayCheck, [this] { specs_[current_].gray = form_.grayCheck->isChecked(); });
        MapClick(form_.alphaCheck, [this] { specs_[current_].alpha = form_.alphaCheck->isChecked(); });
        MapClick(form_.applyToAll, [this] { ApplyToAll(); });
    }

    std::vector<QrvImageSpec> specs() const { return specs_; }

  protected:
    void DoDataExchange(DataExchange& exchange) override {
        exchange.Control(form_.imageList, IDC_QRV_IMAGE_LIST);
        exchange.Control(form_.grayCheck, IDC_QRV_GRAYSCALE);
        exchange.Control(form_.alphaCheck, IDC_QRV_ALPHA);
        exchange.Control(form_.applyToAll, IDC_QRV_APPLY_TO_ALL);
    }

    // The images must fit a QRV file and the document's pixel limit: what
    // cannot be saved is refused here, with the image it concerns shown.
    void OnOK() override {
        std::string why;
        if (const std::size_t unfit = FirstUnfitQrvImage(specs_, why); unfit != kNoImage) {
            Choose(static_cast<int>(unfit));
            ShowMessage(this, QStringLiteral("Image %1: %2").arg(unfit + 1).arg(QString::fromStdString(why)));
            widthEdit_->setFocus();
            return;
        }
        CDialog::OnOK();
    }

    void OnInitDialog() override {
        CDialog::OnInitDialog();
        SetUpDialogButtons(form_.okButton, IDI_QRV_OK, form_.cancelButton, IDI_QRV_CANCEL);
        specs_.assign(1, defaultSpec_);
        current_ = 0;
        SetEditText(countEdit_, QStringLiteral("1"));
        form_.imageList->clear();
        form_.imageList->addItem(QStringLiteral("1"));
        form_.imageList->setCurrentIndex(0);
        ShowSpec();
    }

  private:
    void Choose(int image) {
        form_.imageList->setCurrentIndex(image);
        ShowSpec();
    }

    void ShowSpec() {
        current_ = std::max(0, form_.imageList->currentIndex());
        const QrvImageSpec spec = specs_[current_];  // the edits below write back into it
        SetEditText(widthEdit_, QString::number(spec.width));
        SetEditText(heightEdit_, QString::number(spec.height));
        form_.grayCheck->setChecked(spec.gray);
        form_.alphaCheck->setChecked(spec.alpha);
    }

    void OnImageCount() {
        // The count sizes the document as it is typed, so a number past the
        // spin's range is put back into it at once, as an empty one is.
        const int typed = ReadDecimal(countEdit_);
        const int count = std::clamp(typed, 1, kMaxImageCount);
        if (count != typed) {
            SetEditText(countEdit_, QString::number(count));  // heard again, with the count
            return;
        }
        specs_.resize(static_cast<std::size_t>(count), defaultSpec_);
        QStringList items;
        items.reserve(count);
        for (int i = 1; i <= count; ++i)
            items << QString::number(i);
        form_.imageList->clear();
        form_.imageList->addItems(items);
        if (current_ < count) {
            form_.imageList->setCurrentIndex(current_);
        } else {
            form_.imageList->setCurrentIndex(count - 1);
            ShowSpec();
        }
    }

    void ApplyToAll() {
        const QrvImageSpec shown = specs_[current_];
        std::fill(specs_.begin(), specs_.end(), shown);
    }

    Ui::QrvNewFileDialog form_;
    QrvImageSpec defaultSpec_;
    std::vector<QrvImageSpec> specs_{1};
    int current_ = 0;
    QLineEdit* countEdit_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
};

}  // namespace

bool RunQrvNewFileDialog(HWND parent, const QrvImageSpec& defaults, std::vector<QrvImageSpec>& specs) {
    RequireApplication();
    QrvNewFileDialog dialog(parent, defaults);
    if (dialog.DoModal() != kIdOk) return false;
    specs = dialog.specs();
    return true;
}

}  // namespace qorv
