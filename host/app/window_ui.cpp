#include "host/app/window_ui.h"

#include <qorv/sample.h>

#include <QApplication>
#include <QColorDialog>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>

namespace qorv::studio {

namespace {
constexpr int kDateYearFactor = 10000;
constexpr int kDateMonthFactor = 100;
// What a window manager puts beside a title in the frame: the window's icon
// and its buttons, each about as wide as the title bar is high.
constexpr int kTitleBarButtons = 5;

// A window manager cuts a title that is wider than its window: the window
// is made wide enough for its title, drawn in a bold face as most frames
// draw it, and for its text.
void FitToTitleAndText(QProgressDialog& progress) {
    QFont titleFont = progress.font();
    titleFont.setBold(true);
    const int titleBarHeight = progress.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &progress);
    const int titleWidth =
        QFontMetrics(titleFont).horizontalAdvance(progress.windowTitle()) + kTitleBarButtons * titleBarHeight;
    progress.setMinimumWidth(titleWidth);
    progress.resize(progress.sizeHint().expandedTo(progress.minimumSize()));
}
}  // namespace

WindowUi::WindowUi(QWidget* owner) : owner_(owner) {}

bool WindowUi::Progress(host::PluginLibrary& plugin, int mode, int count, const char* caption,
                        const char* text) {
    switch (mode) {
        case kProgressBegin: {
            CloseLeftProgress();
            cancelled_ = false;
            progress_ = new QProgressDialog(owner_);
            progress_->setAttribute(Qt::WA_DeleteOnClose);
            progress_->setWindowModality(Qt::ApplicationModal);
            progress_->setWindowTitle(QString::fromStdString(
                caption != nullptr && *caption != '\0' ? std::string(caption) : plugin.displayName()));
            progress_->setLabelText(text != nullptr && *text != '\0' ? QString::fromUtf8(text)
                                                                     : QStringLiteral("Working..."));
            FitToTitleAndText(*progress_);
            progress_->setAutoClose(false);
            progress_->setAutoReset(false);
            progress_->setMinimumDuration(progressDelay_);
            progress_->setRange(0, std::max(count, 0));  // no count: a busy indicator
            progress_->setValue(0);
            connect(progress_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
            return true;
        }
        case kProgressStep:
            if (progress_ == nullptr) return !cancelled_;
            if (progress_->maximum() == 0 || progress_->value() < progress_->maximum())
                progress_->setValue(progress_->value() + 1);
            QApplication::processEvents();
            return !cancelled_;
        case kProgressEnd:
            CloseLeftProgress();
            return true;
        default:
            return false;
    }
}

void WindowUi::CloseLeftProgress() {
    // An end without a begin is answered like any other: nothing is open.
    cancelled_ = false;
    if (progress_ == nullptr) return;
    progress_->close();
    progress_ = nullptr;
    emit progressEnded();
}

void WindowUi::ImageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                            host::HostImage* alpha) {
    emit imageChanged(mode, colourChanged, alphaChanged, colour, alpha);
}

bool WindowUi::ChooseColour(HWND owner, std::array<Sample, 3>& rgb) {
    const QColor initial(SampleToByte(rgb[0]), SampleToByte(rgb[1]), SampleToByte(rgb[2]));
    const QColor chosen = QColorDialog::getColor(initial, owner != nullptr ? owner : owner_);
    if (!chosen.isValid()) return false;
    // An unchanged choice keeps the samples' own precision.
    if (chosen.rgb() == initial.rgb()) return true;
    rgb = {ByteToSample(static_cast<std::uint8_t>(chosen.red())),
           ByteToSample(static_cast<std::uint8_t>(chosen.green())),
           ByteToSample(static_cast<std::uint8_t>(chosen.blue()))};
    return true;
}

bool WindowUi::DocumentInfo(int viewerId, host::DocumentFacts& facts) {
    const std::optional<std::string> document =
        documentSource_ ? documentSource_(viewerId) : std::optional<std::string>();
    if (!document) return false;
    const QFileInfo file(QString::fromStdString(*document));
    facts.fileName = *document;
    if (!file.isFile()) return true;  // not saved yet: a name without a date
    const QDateTime modified = file.lastModified();
    const QDate date = modified.date();
    const QTime time = modified.time();
    facts.date = date.year() * kDateYearFactor + date.month() * kDateMonthFactor + date.day();
    facts.time = time.hour() * kDateYearFactor + time.minute() * kDateMonthFactor + time.second();
    facts.size = static_cast<long>(file.size());
    return true;
}

void WindowUi::RequestViewerUpdate(host::PluginLibrary& plugin, int viewerId) {
    emit viewerUpdateRequested(&plugin, viewerId);
}

void WindowUi::ComponentStored(int componentId, host::HostImage* image) {
    emit componentStored(componentId, image);
}

}  // namespace qorv::studio
