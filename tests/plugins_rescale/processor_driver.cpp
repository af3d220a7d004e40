#include "tests/plugins_rescale/processor_driver.h"

#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <random>
#include <utility>

namespace qorv::test {

bool RecordingUi::Progress(host::PluginLibrary&, int mode, int count, const char* caption, const char* text) {
    if (mode == kProgressBegin) {
        // No caption: some processors give none, others an empty one.
        EXPECT_TRUE(caption == nullptr || *caption == '\0');
        progressTexts.emplace_back(text != nullptr ? text : "");
        progressCounts.push_back(count);
    }
    if (mode == kProgressEnd) ++progressEnds;
    return true;
}

void RecordingUi::ImageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                               host::HostImage* alpha) {
    notices.push_back({mode, colourChanged, alphaChanged, colour, alpha});
}

bool RecordingUi::ChooseColour(HWND, std::array<Sample, 3>& rgb) {
    offered = rgb;
    if (!choose) return false;
    rgb = chosen;
    return true;
}

ProcessorDriver::ProcessorDriver(const std::string& library, host::HostConfig config)
    : host_(std::move(config)) {
    EnsureApplication();
    host_.SetUi(&ui_);
    plugin_ = &host_.Load(std::string(QORV_PLUGIN_DIR) + "/" + library);
}

ProcessResult ProcessorDriver::Process(bool keepDialog, bool doColour, bool doAlpha, host::Plane& srcColour,
                                       host::Plane& srcAlpha, host::Plane& dstColour, host::Plane& dstAlpha,
                                       const std::function<void(QDialog&)>& act) {
    const auto process = plugin_->Export<DllImageProcessFn>("dllImageProcess");
    bool acted = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no dialog came up";
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        acted = true;
        act(*dialog);
        // A test that left the dialog open ends it as Cancel does.
        if (dialog->isVisible()) dialog->reject();
    });
    ProcessResult result;
    result.result = process(nullptr, keepDialog ? 1 : 0, doColour ? 1 : 0, doAlpha ? 1 : 0,
                            srcColour.handle(), srcAlpha.handle(), 0, &result.colourModified,
                            &result.alphaModified, dstColour.handle(), dstAlpha.handle(), &result.kept);
    EXPECT_TRUE(acted);
    return result;
}

int ProcessorDriver::Next(bool finish, void* kept, bool doColour, bool doAlpha, host::Plane* srcColour,
                          host::Plane* srcAlpha, host::Plane* dstColour, host::Plane* dstAlpha) {
    const auto next = plugin_->Export<DllImageProcessNextFn>("dllImageProcessNext");
    const auto handle = [](host::Plane* plane) { return plane != nullptr ? plane->handle() : nullptr; };
    return next(finish ? 1 : 0, kept, doColour ? 1 : 0, doAlpha ? 1 : 0, handle(srcColour), handle(srcAlpha),
                0, 0, handle(dstColour), handle(dstAlpha));
}

QWidget* Control(QDialog& dialog, int id) {
    auto* control = dialog.findChild<QWidget*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

void Click(QDialog& dialog, int id) {
    QWidget* button = Control(dialog, id);
    if (button == nullptr) return;
    EXPECT_TRUE(button->isVisible() && button->isEnabled()) << "control " << id << " cannot be clicked";
    QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QDialog& dialog, int id, const QString& text) {
    auto* edit = ControlAs<QLineEdit>(dialog, id);
    if (edit == nullptr) return;
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

void Pick(QDialog& dialog, int id, int index) {
    auto* combo = ControlAs<QComboBox>(dialog, id);
    if (combo == nullptr) return;
    combo->setFocus();
    while (combo->currentIndex() < index)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > index)
        QTest::keyClick(combo, Qt::Key_Up);
}

QString MessageFrom(const std::function<void()>& action) {
    QString text;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
        }
    });
    action();
    QApplication::processEvents();
    return text;
}

std::unique_ptr<host::Plane> RandomPlane(host::PlaneKind kind, int width, int height, unsigned seed) {
    auto plane = std::make_unique<host::Plane>(kind, width, height);
    std::mt19937 random(seed);
    const int samples = width * (kind == host::PlaneKind::Colour ? 3 : 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < samples; ++x)
            plane->Row<Sample>(y)[x] = static_cast<Sample>(random());
    return plane;
}

std::vector<Sample> Samples(const host::Plane& plane) {
    const std::size_t count = plane.RowBytes() / sizeof(Sample) * static_cast<std::size_t>(plane.Height());
    const auto* data = reinterpret_cast<const Sample*>(plane.Data());
    return {data, data + count};
}

}  // namespace qorv::test
