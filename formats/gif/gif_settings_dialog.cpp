// CGifSettingsDialog: the form of the settings dialog and the handlers that
// keep its per-image controls, its enable states and its record in step.
#include "gif_settings_dialog.h"

#include "gif_data.h"
#include "resource.h"
#include "ui_gif_settings_dialog.h"

#include "formats/common/dialog_fields.h"
#include "framework/core/host_services.h"
#include "framework/widgets/color_button.h"
#include "platform/control_id.h"
#include "platform/dialog.h"
#include "platform/edit_text.h"
#include "platform/text_bytes.h"

#include <qorv/sample.h>

#include <QRegularExpressionValidator>

#include <algorithm>
#include <array>
#include <climits>

namespace qorv::gif {

namespace {

constexpr std::array<const char*, 4> kCaptions = {"Default GIF Settings", "Create New GIF", "GIF Settings",
                                                  "Save GIF File"};

COLORREF ToColorRef(const SampleRgb& colour) {
    return MakeColorRef(SampleToByte(colour[0]), SampleToByte(colour[1]), SampleToByte(colour[2]));
}

SampleRgb ToSamples(COLORREF colour) {
    return {ByteToSample(RedOf(colour)), ByteToSample(GreenOf(colour)), ByteToSample(BlueOf(colour))};
}

// Edited comments keep Latin-1 where they came in it and all of the text
// fits it; otherwise they are written as UTF-8.
std::string CommentBytes(const QString& text, bool latin1) {
    const bool fits = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray bytes = latin1 && fits ? text.toLatin1() : text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

class CGifSettingsDialog final : public CDialog {
  public:
    CGifSettingsDialog(HWND parent, DialogMode mode, GifSettings& record, int firstImage,
                       const std::vector<QuantizerEntry>& quantizers)
        : CDialog(parent),
          mode_(mode),
          record_(record),
          firstImage_(firstImage),
          quantizers_(quantizers),
          // A save writes the images that the document holds: their count
          // may be lowered, not raised.
          maxImageCount_(mode == DialogMode::Save && record.imageCount > 0 ? record.imageCount
                                                                           : kMaxDimension) {
        ui_.setupUi(this);
        NameControls();
        for (QLineEdit* edit : NumberFields())
            edit->setValidator(&digits_);
        MapSelChange(ui_.typeCombo, [this] { EnableTypeGroup(); });
        MapClick(ui_.globalPalette, [this] { EnableGlobalGroup(); });
        MapClick(ui_.localPalette, [this] { EnableLocalGroup(); });
        MapClick(ui_.transparent, [this] { EnableTransparencyGroup(); });
        MapSelChange(ui_.imageList, [this] { ShowImage(); });
        MapFocusLost(ui_.imageCount, [this] { ImageCountChanged(); });
        MapClick(ui_.applyToAll, [this] { ApplyToAll(); });
    }

  protected:
    void OnInitDialog() override {
        TakeValuesFromRecord();
        CDialog::OnInitDialog();
        background_.Attach(kIdBackgroundButton, this, ToColorRef(record_.background),
                           CColorButton::kCaptionColor, CColorButton::kDisabledCaptionColor,
                           CColorButton::kBorderDepth);
        transparent_.Attach(kIdTransparentButton, this, MakeColorRef(0, 0, 0), CColorButton::kCaptionColor,
                            CColorButton::kDisabledCaptionColor, CColorButton::kBorderDepth);
        MapClick(&background_, [this] { ChooseBackground(); });
        MapClick(&transparent_, [this] { ChooseTransparent(); });
        FillQuantizers();
        setWindowTitle(QString::fromUtf8(kCaptions[static_cast<std::size_t>(mode_)]));
        EnableGlobalGroup();
        EnableTypeGroup();
        RefreshImageList();
        SetUpDialogButtons(ui_.okButton, kIconOk, ui_.cancelButton, kIconCancel);
    }

    void DoDataExchange(DataExchange& exchange) override {
        if (exchange.Saving()) {
            exchangeFailed_ = !ReadValues();
            return;
        }
        exchange.ComboIndex(ui_.typeCombo, values_.typeIndex);
        SetNumber(ui_.canvasWidth, values_.canvasWidth);
        SetNumber(ui_.canvasHeight, values_.canvasHeight);
        SetNumber(ui_.imageCount, values_.imageCount);
        SetNumber(ui_.loopCount, values_.loopCount);
        exchange.ComboIndex(ui_.colorResolution, values_.colorResolutionIndex);
        exchange.Check(ui_.globalPalette, values_.globalPalette);
        exchange.ComboIndex(ui_.globalPaletteSize, values_.globalPaletteSizeIndex);
        SetNumber(ui_.imageWidth, values_.imageWidth);
        SetNumber(ui_.imageHeight, values_.imageHeight);
        SetNumber(ui_.imageLeft, values_.imageLeft);
        SetNumber(ui_.imageTop, values_.imageTop);
        SetNumber(ui_.delay, values_.delay);
        SetEditText(ui_.comments, TextOfBytes(values_.comments, &commentsLatin1_));
        // What the field shows now stands for the bytes as they are, even
        // where the field itself changed them (line breaks, say).
        shownComments_ = ui_.comments->toPlainText();
        exchange.ComboIndex(ui_.quantizer, values_.quantizerIndex);
    }

    void OnOK() override {
        if (!UpdateValues() || !StoreShownImage()) return;
        ApplyImageCount(static_cast<int>(values_.imageCount));
        record_.type = values_.typeIndex;
        record_.width = static_cast<int>(values_.canvasWidth);
        record_.height = static_cast<int>(values_.canvasHeight);
        record_.loopCount = static_cast<int>(values_.loopCount);
        record_.colorResBits = values_.colorResolutionIndex + 1;
        record_.hasGlobalPalette = values_.globalPalette ? 1 : 0;
        record_.globalPaletteBits = values_.globalPaletteSizeIndex + 1;
        record_.comments = values_.comments;
        record_.quantizerName = chosenQuantizer_;
        EndDialog(kIdOk);
    }

  private:
    struct Values {
        int typeIndex = 0;
        long long canvasWidth = 0;
        long long canvasHeight = 0;
        long long imageCount = 0;
        long long loopCount = 0;
        int colorResolutionIndex = 0;
        bool globalPalette = false;
        int globalPaletteSizeIndex = 0;
        long long imageWidth = 0;
        long long imageHeight = 0;
        long long imageLeft = 0;
        long long imageTop = 0;
        long long delay = 0;
        std::string comments;
        int quantizerIndex = -1;
    };

    void NameControls() {
        const std::pair<QWidget*, int> controls[] = {
            {ui_.typeCombo, kIdType},
            {ui_.canvasWidth, kIdCanvasWidth},
            {ui_.canvasHeight, kIdCanvasHeight},
            {ui_.imageCount, kIdImageCount},
            {ui_.loopLabel, kIdLoopLabel},
            {ui_.loopCount, kIdLoopCount},
            {ui_.colorResolution, kIdColorResolution},
            {ui_.globalPalette, kIdGlobalPalette},
            {ui_.globalPaletteSize, kIdGlobalPaletteSize},
            {ui_.backgroundLabel, kIdBackgroundLabel},
            {ui_.backgroundButton, kIdBackgroundButton},
            {ui_.imageList, kIdImageList},
            {ui_.imageWidth, kIdImageWidth},
            {ui_.imageHeight, kIdImageHeight},
            {ui_.imageLeft, kIdLeft},
            {ui_.imageTop, kIdTop},
            {ui_.interlaced, kIdInterlaced},
            {ui_.localPalette, kIdLocalPalette},
            {ui_.localPaletteSize, kIdLocalPaletteSize},
            {ui_.transparent, kIdTransparent},
            {ui_.transparentButton, kIdTransparentButton},
            {ui_.delayLabel, kIdDelayLabel},
            {ui_.delay, kIdDelay},
            {ui_.disposalLabel, kIdDisposalLabel},
            {ui_.disposal, kIdDisposal},
            {ui_.applyToAll, kIdApplyToAll},
            {ui_.commentsLabel, kIdCommentsLabel},
            {ui_.comments, kIdComments},
            {ui_.quantizer, kIdQuantizer},
        };
        for (const auto& [control, id] : controls)
            SetControlId(control, id);
    }

    std::array<QLineEdit*, 9> NumberFields() const {
        return {ui_.canvasWidth, ui_.canvasHeight, ui_.imageCount, ui_.loopCount, ui_.imageWidth,
                ui_.imageHeight, ui_.imageLeft,    ui_.imageTop,   ui_.delay};
    }

    static int ShownDisposal(int disposal) { return std::clamp(disposal, 0, kMaxDisposal); }

    static void SetNumber(QLineEdit* edit, long long value) { SetEditText(edit, QString::number(value)); }

    // The record of image index, or an empty one when the record has none.
    const GifImageSettings& ImageRecord(int index) const {
        static const GifImageSettings kNone{};
        return index >= 0 && index < static_cast<int>(record_.images.size()) ? record_.images[index] : kNone;
    }

    void TakeValuesFromRecord() {
        values_.typeIndex = record_.type != 0 ? 1 : 0;
        values_.canvasWidth = record_.width;
        values_.canvasHeight = record_.height;
        values_.imageCount = record_.imageCount;
        values_.loopCount = record_.loopCount;
        values_.colorResolutionIndex = std::clamp(record_.colorResBits, 1, kMaxPaletteBits) - 1;
        values_.globalPalette = record_.hasGlobalPalette != 0;
        values_.globalPaletteSizeIndex = EffectiveBits(record_.globalPaletteBits) - 1;
        const GifImageSettings& image = ImageRecord(firstImage_);
        values_.imageWidth = image.width;
        values_.imageHeight = image.height;
        values_.imageLeft = image.left;
        values_.imageTop = image.top;
        values_.delay = image.delay;
        values_.comments = record_.comments;
        chosenQuantizer_ = record_.quantizerName;
    }

    // The exchange out of the controls; false, with the validation message
    // shown, when a field is out of its range.
    bool ReadValues() {
        Values read = values_;
        // A loaded file may hold sizes past the fields' range (a GIF holds
        // up to 65535): the size it holds passes.
        const GifImageSettings& image = ImageRecord(shown_ >= 0 ? shown_ : firstImage_);
        auto upTo = [](int held) { return std::max<long long>(kMaxDimension, held); };
        const bool numbers = ReadNumberField(ui_.canvasWidth, 1, upTo(record_.width), read.canvasWidth) &&
                             ReadNumberField(ui_.canvasHeight, 1, upTo(record_.height), read.canvasHeight) &&
                             ReadNumberField(ui_.imageCount, 1, maxImageCount_, read.imageCount) &&
                             ReadNumberField(ui_.loopCount, 0, INT_MAX, read.loopCount) &&
                             ReadNumberField(ui_.imageWidth, 1, upTo(image.width), read.imageWidth) &&
                             ReadNumberField(ui_.imageHeight, 1, upTo(image.height), read.imageHeight) &&
                             ReadNumberField(ui_.imageLeft, 0, kMaxDimension, read.imageLeft) &&
                             ReadNumberField(ui_.imageTop, 0, kMaxDimension, read.imageTop) &&
                             ReadNumberField(ui_.delay, 0, kMaxDelay, read.delay);
        if (!numbers) return false;
        read.typeIndex = std::max(ui_.typeCombo->currentIndex(), 0);
        read.colorResolutionIndex = std::max(ui_.colorResolution->currentIndex(), 0);
        read.globalPalette = ui_.globalPalette->isChecked();
        read.globalPaletteSizeIndex = std::max(ui_.globalPaletteSize->currentIndex(), 0);
        const QString comments = ui_.comments->toPlainText();
        if (comments != shownComments_) read.comments = CommentBytes(comments, commentsLatin1_);
        read.quantizerIndex = ui_.quantizer->currentIndex();
        // A loaded animation that loops for ever, or has no loop count, shows
        // 0 and keeps it.
        const bool keptZero = read.loopCount == 0 && record_.loopCount == 0;
        if (read.typeIndex == kGif89a && read.imageCount > 1 && !keptZero &&
            !ReadNumberField(ui_.loopCount, 1, kMaxLoopCount, read.loopCount))
            return false;
        values_ = std::move(read);
        chosenQuantizer_ =
            values_.quantizerIndex >= 0 && values_.quantizerIndex < static_cast<int>(quantizers_.size())
                ? quantizers_[values_.quantizerIndex].name
                : std::string();
        return true;
    }

    bool UpdateValues() {
        UpdateData(true);
        return !exchangeFailed_;
    }

    void FillQuantizers() {
        ui_.quantizer->clear();
        int selected = -1;
        for (std::size_t i = 0; i < quantizers_.size(); ++i) {
            ui_.quantizer->addItem(QString::fromStdString(quantizers_[i].name));
            if (selected < 0 && SameNameIgnoringCase(quantizers_[i].name.c_str(), chosenQuantizer_.c_str()))
                selected = static_cast<int>(i);
        }
        ui_.quantizer->setCurrentIndex(selected);
    }

    // --- enable groups ---------------------------------------------------

    void EnableGlobalGroup() {
        const bool on = ui_.globalPalette->isChecked();
        for (QWidget* control :
             {static_cast<QWidget*>(ui_.globalPaletteSize), static_cast<QWidget*>(ui_.backgroundLabel),
              static_cast<QWidget*>(&background_)})
            control->setEnabled(on);
    }

    void EnableTypeGroup() {
        const bool gif89 = ui_.typeCombo->currentIndex() == kGif89a;
        for (QWidget* control : AnimationControls())
            control->setEnabled(gif89);
        ui_.commentsLabel->setEnabled(gif89);
        ui_.comments->setEnabled(gif89);
        EnableLocalGroup();
    }

    void EnableLocalGroup() {
        const bool on = ui_.localPalette->isChecked();
        ui_.localPaletteSize->setEnabled(on);
        ui_.transparent->setEnabled(on);
        EnableTransparencyGroup();
    }

    void EnableTransparencyGroup() {
        transparent_.setEnabled(ui_.transparent->isEnabled() && ui_.transparent->isChecked());
    }

    std::array<QWidget*, 6> AnimationControls() const {
        return {ui_.loopLabel, ui_.loopCount, ui_.delayLabel, ui_.delay, ui_.disposalLabel, ui_.disposal};
    }

    // --- the images ------------------------------------------------------

    void RefreshImageList() {
        const int count = std::max(record_.imageCount, 0);
        const int selected = ui_.imageList->currentIndex();
        ui_.imageList->clear();
        for (int n = 1; n <= count; ++n)
            ui_.imageList->addItem(QStringLiteral("Image #%1").arg(n));
        if (selected < 0) {
            ui_.imageList->setCurrentIndex(std::clamp(firstImage_, 0, count - 1));
            ShowImage();
        } else if (selected >= count) {
            ui_.imageList->setCurrentIndex(count - 1);
            ShowImage();
        } else {
            ui_.imageList->setCurrentIndex(selected);
        }
        const bool several = count > 1;
        for (QWidget* control : AnimationControls())
            control->setEnabled(several);
        ui_.applyToAll->setEnabled(several);
    }

    // Writes the per-image controls into the shown image's record; false when
    // a field is out of range, and then the shown image stays selected.
    bool StoreShownImage() {
        if (shown_ < 0 || shown_ >= static_cast<int>(record_.images.size())) return true;
        if (!UpdateValues()) {
            ui_.imageList->setCurrentIndex(shown_);
            return false;
        }
        GifImageSettings& image = record_.images[shown_];
        image.width = static_cast<int>(values_.imageWidth);
        image.height = static_cast<int>(values_.imageHeight);
        image.left = static_cast<int>(values_.imageLeft);
        image.top = static_cast<int>(values_.imageTop);
        image.delay = static_cast<int>(values_.delay);
        image.interlaced = ui_.interlaced->isChecked() ? 1 : 0;
        image.hasLocalPalette = ui_.localPalette->isChecked() ? 1 : 0;
        image.transparent = ui_.transparent->isChecked() ? 1 : 0;
        image.localPaletteBits = ui_.localPaletteSize->currentIndex() + 1;
        // A reserved method read from a file shows as the last item and
        // stays as it is unless another item is chosen.
        const int disposal = ui_.disposal->currentIndex();
        if (disposal != ShownDisposal(image.disposal)) image.disposal = std::clamp(disposal, 0, kMaxDisposal);
        image.transparentColor = ToSamples(transparent_.faceColor);
        return true;
    }

    void ShowImage() {
        if (!StoreShownImage()) return;
        shown_ = ui_.imageList->currentIndex();
        const GifImageSettings& image = ImageRecord(shown_ >= 0 ? shown_ : firstImage_);
        SetNumber(ui_.imageWidth, image.width);
        SetNumber(ui_.imageHeight, image.height);
        SetNumber(ui_.imageLeft, image.left);
        SetNumber(ui_.imageTop, image.top);
        SetNumber(ui_.delay, image.delay);
        ui_.interlaced->setChecked(image.interlaced != 0);
        ui_.localPalette->setChecked(image.hasLocalPalette != 0);
        ui_.transparent->setChecked(image.transparent != 0);
        // Values outside the lists (a released palette, a reserved disposal)
        // show as the nearest item.
        ui_.localPaletteSize->setCurrentIndex(EffectiveBits(image.localPaletteBits) - 1);
        ui_.disposal->setCurrentIndex(ShownDisposal(image.disposal));
        transparent_.faceColor = ToColorRef(image.transparentColor);
        transparent_.update();
        EnableLocalGroup();
    }

    void ApplyImageCount(int count) {
        if (count == record_.imageCount) return;
        record_.imageCount = count;
        record_.ResizeImages(count, Host().readSetting, HostCookieValue());
    }

    void ImageCountChanged() {
        const long long remembered = record_.imageCount;
        if (!UpdateValues()) {
            values_.imageCount = remembered;
            UpdateData(false);
            return;
        }
        if (values_.imageCount == record_.imageCount) return;
        ApplyImageCount(static_cast<int>(values_.imageCount));
        RefreshImageList();
    }

    void ApplyToAll() {
        const int selected = ui_.imageList->currentIndex();
        if (selected < 0 || selected >= static_cast<int>(record_.images.size())) return;
        const GifImageSettings image = record_.images[selected];
        record_.ApplyToAllImages(image);
    }

    // --- colours ---------------------------------------------------------

    bool Choose(SampleRgb& colour, CColorButton& button) {
        const HostChooseColorFn choose = Host().chooseColor;
        SampleRgb chosen = colour;
        if (choose == nullptr || choose(this, chosen.data()) == 0) return false;
        colour = chosen;
        button.faceColor = ToColorRef(colour);
        button.update();
        return true;
    }

    void ChooseBackground() { Choose(record_.background, background_); }

    void ChooseTransparent() {
        const int selected = ui_.imageList->currentIndex();
        if (selected < 0 || selected >= static_cast<int>(record_.images.size())) return;
        Choose(record_.images[selected].transparentColor, transparent_);
    }

    Ui::GifSettingsDialog ui_{};
    // The number fields take digits only; each edit tracks it by a guarded pointer.
    QRegularExpressionValidator digits_{QRegularExpression(QStringLiteral("[0-9]*"))};
    DialogMode mode_;
    GifSettings& record_;
    int firstImage_;
    const std::vector<QuantizerEntry>& quantizers_;
    int maxImageCount_;
    std::string chosenQuantizer_;
    // The comments as the field showed them, and whether their bytes were
    // taken as Latin-1: unedited comments go back byte for byte.
    QString shownComments_;
    bool commentsLatin1_ = false;
    Values values_;
    int shown_ = -1;
    bool exchangeFailed_ = false;
    CColorButton background_;
    CColorButton transparent_;
};

}  // namespace

bool RunSettingsDialog(HWND parent, DialogMode mode, GifSettings& settings, int firstImage,
                       const std::vector<QuantizerEntry>& quantizers) {
    CGifSettingsDialog dialog(parent, mode, settings, firstImage, quantizers);
    return dialog.DoModal() == kIdOk;
}

}  // namespace qorv::gif
