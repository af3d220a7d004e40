// The one dialog of the BMP format, in four modes: the defaults, a new file,
// an image's properties (read-only) and the save options.  It keeps header
// type, depth, compression and row order to what each header can store.
#include "bmp_properties.h"
#include "formats/common/dialog_fields.h"
#include "formats/common/format_settings.h"
#include "platform/control_id.h"
#include "platform/dialog.h"
#include "platform/edit_text.h"
#include "platform/message_box.h"
#include "resource.h"
#include "ui_bmp_properties.h"

#include <limits>
#include <span>

namespace qorv {

namespace {

constexpr int kMaxSide = 65535;
constexpr int kTrueColourDepth = 24;

const char* const kTypeNames[kBmpHeaderTypeCount] = {"OS/2 1.X", "Windows 3.1", "OS/2 2.X", "Windows 95"};

struct DepthItem {
    const char* text;
    int bitsPerPixel;
};
constexpr DepthItem kDepths[] = {{"Monochrome", 1},         {"16 Colors", 4},
                                 {"256 Colors", 8},         {"16 Bit High Color", 16},
                                 {"24 Bit True Color", 24}, {"32 Bit True Color", 32}};
// OS/2 1.X stores neither 16 nor 32 bits.
constexpr DepthItem kOs2v1Depths[] = {
    {"Monochrome", 1}, {"16 Colors", 4}, {"256 Colors", 8}, {"24 Bit True Color", 24}};

const char* Caption(BmpDialogMode mode) {
    switch (mode) {
        case BmpDialogMode::Defaults:
            return "BMP Default Properties";
        case BmpDialogMode::NewFile:
            return "New BMP File";
        case BmpDialogMode::ImageProperties:
            return "BMP Image Properties";
        case BmpDialogMode::Save:
            return "Save BMP File";
    }
    return "";
}

class BmpPropertiesDialog final : public CDialog {
  public:
    BmpPropertiesDialog(QWidget* parent, BmpDialogMode mode, const BmpProperties& properties)
        : CDialog(parent), mode_(mode), values_(properties) {
        form_.setupUi(this);
        widthEdit_ = AttachSpin(form_.widthSpin, IDC_BMP_WIDTH_SPIN, IDC_BMP_WIDTH, 1, kMaxSide);
        heightEdit_ = AttachSpin(form_.heightSpin, IDC_BMP_HEIGHT_SPIN, IDC_BMP_HEIGHT, 1, kMaxSide);
        colourFields_ = {form_.redXField,   form_.redYField,     form_.redZField,       form_.greenXField,
                         form_.greenYField, form_.greenZField,   form_.blueXField,      form_.blueYField,
                         form_.blueZField,  form_.redGammaField, form_.greenGammaField, form_.blueGammaField};
        constexpr int kColourIds[12] = {IDC_BMP_RED_X,     IDC_BMP_RED_Y,       IDC_BMP_RED_Z,
                                        IDC_BMP_GREEN_X,   IDC_BMP_GREEN_Y,     IDC_BMP_GREEN_Z,
                                        IDC_BMP_BLUE_X,    IDC_BMP_BLUE_Y,      IDC_BMP_BLUE_Z,
                                        IDC_BMP_RED_GAMMA, IDC_BMP_GREEN_GAMMA, IDC_BMP_BLUE_GAMMA};
        for (int i = 0; i < 12; ++i) {
            SetControlId(colourFields_[i], kColourIds[i]);
            MapTextChange(colourFields_[i], [this, i] { OnColourField(i); });
        }
        MapSelChange(form_.typeCombo, [this] { OnType(); });
        MapSelChange(form_.depthCombo, [this] { OnDepth(); });
        MapClick(form_.compressedCheck, [this] { OnCompressed(); });
        MapClick(form_.bottomUpCheck, [this] { values_.bottomUp = form_.bottomUpCheck->isChecked(); });
    }

    const BmpProperties& values() const { return values_; }

  protected:
    void DoDataExchange(DataExchange& exchange) override {
        exchange.Control(form_.typeCombo, IDC_BMP_TYPE);
        exchange.Control(form_.depthCombo, IDC_BMP_DEPTH);
        exchange.Control(form_.compressedCheck, IDC_BMP_COMPRESSED);
        exchange.Control(form_.bottomUpCheck, IDC_BMP_BOTTOM_UP);
        exchange.Control(form_.quantizerLabel, IDC_BMP_QUANTIZER_LABEL);
        exchange.Control(form_.quantizerCombo, IDC_BMP_QUANTIZER);
        exchange.Check(form_.bottomUpCheck, values_.bottomUp);
        exchange.Check(form_.compressedCheck, values_.compressed);
        if (!exchange.Saving()) {
            SetEditText(widthEdit_, QString::number(values_.width));
            SetEditText(heightEdit_, QString::number(values_.height));
        } else {
            exchange.ComboIndex(form_.typeCombo, values_.headerType);
            exchange.ComboIndex(form_.quantizerCombo, values_.quantizerIndex);
        }
    }

    void OnInitDialog() override {
        CDialog::OnInitDialog();
        SetUpDialogButtons(form_.okButton, IDI_BMP_OK, form_.cancelButton, IDI_BMP_CANCEL);
        form_.typeCombo->clear();
        for (const char* name : kTypeNames)
            form_.typeCombo->addItem(QString::fromUtf8(name));
        form_.typeCombo->setCurrentIndex(values_.headerType);
        OnType();

        form_.quantizerCombo->clear();
        values_.quantizerIndex = -1;
        const QString wanted = QString::fromStdString(values_.quantizerName);
        for (std::size_t i = 0; i < values_.quantizers.size(); ++i) {
            const QString name = QString::fromStdString(values_.quantizers[i].name);
            form_.quantizerCombo->addItem(name);
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) values_.quantizerIndex = static_cast<int>(i);
        }
        form_.quantizerCombo->setCurrentIndex(values_.quantizerIndex);

        setWindowTitle(QString::fromUtf8(Caption(mode_)));
        if (mode_ == BmpDialogMode::Save || mode_ == BmpDialogMode::ImageProperties) {
            for (QAbstractSpinBox* spin : {form_.widthSpin, form_.heightSpin}) {
                spin->setEnabled(false);
                spin->setButtonSymbols(QAbstractSpinBox::NoButtons);  // the spin button hidden
            }
        }
        if (mode_ == BmpDialogMode::ImageProperties) {
            for (QWidget* control :
                 std::initializer_list<QWidget*>{form_.typeCombo, form_.depthCombo, form_.compressedCheck,
                                                 form_.bottomUpCheck, form_.quantizerCombo})
                control->setEnabled(false);
            for (QLineEdit* field : colourFields_)
                field->setEnabled(false);
            form_.cancelButton->hide();  // OK takes its place at the end of the row
        }
    }

    void OnOK() override {
        // A size that no image may have is refused where it is typed; the
        // save options refuse a header that cannot hold the image's size.
        const bool typed = mode_ == BmpDialogMode::Defaults || mode_ == BmpDialogMode::NewFile;
        const long long lowest = typed ? 1 : 0;
        const long long highest = !typed                         ? std::numeric_limits<std::uint32_t>::max()
                                  : values_.headerType == kOs2v1 ? kMaxSide
                                                                 : std::numeric_limits<std::int32_t>::max();
        long long width = 0, height = 0;
        if (!ReadNumberField(widthEdit_, lowest, highest, width) ||
            !ReadNumberField(heightEdit_, lowest, highest, height))
            return;
        if (mode_ != BmpDialogMode::ImageProperties) {
            if (const std::string why = BmpSizeRefusal(values_.headerType, width, height); !why.empty()) {
                ShowMessage(this, QString::fromStdString(why));
                (typed ? widthEdit_ : static_cast<QWidget*>(form_.typeCombo))->setFocus();
                return;
            }
        }
        std::array<long long, 12> colourSpace{};
        if (values_.headerType == kWindows95) {
            for (int i = 0; i < 12; ++i) {
                const bool gamma = i >= 9;
                const long long low = gamma ? 0 : std::numeric_limits<std::int32_t>::min();
                const long long high = gamma ? std::numeric_limits<std::uint32_t>::max()
                                             : std::numeric_limits<std::int32_t>::max();
                if (!ReadNumberField(colourFields_[i], low, high, colourSpace[i])) return;
            }
        }
        UpdateData(true);
        values_.width = static_cast<std::uint32_t>(width);
        values_.height = static_cast<std::uint32_t>(height);
        values_.quantizerName =
            values_.quantizerIndex >= 0 ? values_.quantizers[values_.quantizerIndex].name : "";
        if (values_.headerType == kWindows95) {
            for (int i = 0; i < 9; ++i)
                values_.endpoints[i] = static_cast<std::int32_t>(colourSpace[i]);
            for (int i = 0; i < 3; ++i)
                values_.gammas[i] = static_cast<std::uint32_t>(colourSpace[9 + i]);
        }
        EndDialog(kIdOk);
    }

  private:
    std::span<const DepthItem> Depths() const {
        if (values_.headerType == kOs2v1) return kOs2v1Depths;
        return kDepths;
    }

    void OnType() {
        const int type = form_.typeCombo->currentIndex();
        if (values_.headerType == kOs2v1 && type != kOs2v1) values_.bottomUp = true;
        values_.headerType = type;

        form_.depthCombo->clear();
        int selected = -1;
        for (const DepthItem& depth : Depths()) {
            if (depth.bitsPerPixel == values_.bitsPerPixel) selected = form_.depthCombo->count();
            form_.depthCombo->addItem(QString::fromUtf8(depth.text));
        }
        if (selected < 0) {
            values_.bitsPerPixel = kTrueColourDepth;
            for (std::size_t i = 0; i < Depths().size(); ++i)
                if (Depths()[i].bitsPerPixel == kTrueColourDepth) selected = static_cast<int>(i);
        }
        form_.depthCombo->setCurrentIndex(selected);
        OnDepth();

        const bool windows95 = type == kWindows95;
        for (int i = 0; i < 12; ++i) {
            const long long value = i < 9 ? static_cast<long long>(values_.endpoints[i])
                                          : static_cast<long long>(values_.gammas[i - 9]);
            SetEditText(colourFields_[i], windows95 ? QString::number(value) : QString());
            colourFields_[i]->setEnabled(windows95);
        }
    }

    void OnDepth() {
        const int item = form_.depthCombo->currentIndex();
        if (item < 0) return;
        values_.bitsPerPixel = Depths()[item].bitsPerPixel;
        const bool canCompress =
            values_.headerType != kOs2v1 && (values_.bitsPerPixel == 4 || values_.bitsPerPixel == 8);
        if (!canCompress) values_.compressed = false;
        form_.compressedCheck->setChecked(values_.compressed);
        form_.compressedCheck->setEnabled(canCompress);
        OnCompressed();
    }

    void OnCompressed() {
        values_.compressed = form_.compressedCheck->isChecked();
        // OS/2 1.X files and run-length data are always bottom-up.
        const bool forced = values_.headerType == kOs2v1 || (values_.bitsPerPixel <= 8 && values_.compressed);
        if (forced) values_.bottomUp = true;
        form_.bottomUpCheck->setChecked(values_.bottomUp);
        form_.bottomUpCheck->setEnabled(!forced);
    }

    void OnColourField(int field) {
        const QString text = colourFields_[field]->text();
        if (text.isEmpty()) return;
        const long long value = ParseDecimal(text.toUtf8().constData());
        if (field < 9)
            values_.endpoints[field] = static_cast<std::int32_t>(value);
        else
            values_.gammas[field - 9] = static_cast<std::uint32_t>(value);
    }

    Ui::BmpPropertiesDialog form_;
    BmpDialogMode mode_;
    BmpProperties values_;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    std::array<QLineEdit*, 12> colourFields_{};
};

}  // namespace

bool RunBmpPropertiesDialog(HWND parent, BmpDialogMode mode, BmpProperties& properties) {
    RequireApplication();
    BmpPropertiesDialog dialog(parent, mode, properties);
    if (dialog.DoModal() != kIdOk) return false;
    properties = dialog.values();
    return true;
}

}  // namespace qorv
