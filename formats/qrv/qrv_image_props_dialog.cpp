// The read-only image-properties dialog of one image of a QRV document.
#include "formats/common/dialog_fields.h"
#include "platform/dialog.h"
#include "qrv_dialogs.h"
#include "qrv_image.h"
#include "resource.h"
#include "ui_qrv_image_props.h"

namespace qorv {

namespace {

QString TypeText(int type) {
    QString text = IsGrayType(type) ? QStringLiteral("Grayscale") : QStringLiteral("RGB");
    if (HasAlphaType(type)) text += QStringLiteral(" with Alpha");
    return text;
}

class QrvImagePropsDialog final : public CDialog {
  public:
    QrvImagePropsDialog(QWidget* parent, const QrvImageFacts& facts) : CDialog(parent), facts_(facts) {
        form_.setupUi(this);
    }

  protected:
    void DoDataExchange(DataExchange& exchange) override {
        const struct {
            QLineEdit* edit;
            int id;
            QString text;
        } fields[] = {
            {form_.formatVersion, IDC_QRV_FORMAT_VERSION, QString::number(facts_.formatVersion)},
            {form_.imageNumber, IDC_QRV_IMAGE_NUMBER, QString::number(facts_.imageNumber)},
            {form_.imageCount, IDC_QRV_IMAGE_COUNT, QString::number(facts_.imageCount)},
            {form_.imageType, IDC_QRV_IMAGE_TYPE, TypeText(facts_.type)},
            {form_.widthField, IDC_QRV_WIDTH, QString::number(facts_.width)},
            {form_.heightField, IDC_QRV_HEIGHT, QString::number(facts_.height)},
        };
        for (auto field : fields) {
            exchange.Control(field.edit, field.id);
            exchange.Text(field.edit, field.text);  // shown only: nothing is read back
        }
    }

    void OnInitDialog() override {
        CDialog::OnInitDialog();
        SetUpDialogButtons(form_.okButton, IDI_QRV_OK, nullptr, 0);
    }

  private:
    Ui::QrvImagePropsDialog form_;
    QrvImageFacts facts_;
};

}  // namespace

bool RunQrvImagePropsDialog(HWND parent, const QrvImageFacts& facts) {
    RequireApplication();
    QrvImagePropsDialog dialog(parent, facts);
    return dialog.DoModal() == kIdOk;
}

}  // namespace qorv
