// Drives a processor plug-in the way the host does: loaded from the build's
// plug-in folder by the real host, dllImageProcess run with its modal dialog
// operated by control id and mouse and key events from a timer, and
// dllImageProcessNext for further images.  The host's window side is a
// recorder of change notices and progress, and answers the colour chooser.
#pragma once

#include "host/core/host.h"

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qorv::test {

inline constexpr int kCancelId = 2;  // the dialogs' Cancel button

struct ChangeNotice {
    int mode;
    bool colour;
    bool alpha;
    host::HostImage* colourImage;
    host::HostImage* alphaImage;
    bool Withdrawal() const { return !colour && !alpha && colourImage == nullptr && alphaImage == nullptr; }
};

class RecordingUi : public host::HostUi {
  public:
    bool Progress(host::PluginLibrary& plugin, int mode, int count, const char* caption,
                  const char* text) override;
    void ImageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                      host::HostImage* alpha) override;
    bool ChooseColour(HWND owner, std::array<Sample, 3>& rgb) override;

    std::vector<ChangeNotice> notices;
    std::vector<std::string> progressTexts;  // of each begin
    std::vector<int> progressCounts;
    int progressEnds = 0;
    std::array<Sample, 3> offered{};  // what the chooser was opened with
    std::array<Sample, 3> chosen{};
    bool choose = false;
};

struct ProcessResult {
    int result = -2;
    int colourModified = -1;  // -1: not written
    int alphaModified = -1;
    void* kept = nullptr;
};

class ProcessorDriver {
  public:
    explicit ProcessorDriver(const std::string& library, host::HostConfig config = {});

    host::Host& host() { return host_; }
    RecordingUi& ui() { return ui_; }
    host::PluginLibrary& plugin() { return *plugin_; }

    // Runs dllImageProcess; act runs once the dialog is up and active.
    ProcessResult Process(bool keepDialog, bool doColour, bool doAlpha, host::Plane& srcColour,
                          host::Plane& srcAlpha, host::Plane& dstColour, host::Plane& dstAlpha,
                          const std::function<void(QDialog&)>& act);
    int Next(bool finish, void* kept, bool doColour, bool doAlpha, host::Plane* srcColour,
             host::Plane* srcAlpha, host::Plane* dstColour, host::Plane* dstAlpha);

  private:
    host::Host host_;
    RecordingUi ui_;
    host::PluginLibrary* plugin_ = nullptr;
};

// The dialog's control of that id; fails the test when there is none.
QWidget* Control(QDialog& dialog, int id);
template <class T>
T* ControlAs(QDialog& dialog, int id) {
    return qobject_cast<T*>(Control(dialog, id));
}

void Click(QDialog& dialog, int id);
// Replaces the text of an edit as a user does: select all, then type.
void Type(QDialog& dialog, int id, const QString& text);
// Picks a combo box line with the keyboard, as a user does.
void Pick(QDialog& dialog, int id, int index);
// Runs action, which must open a message box; returns its text after
// closing it (empty when none came).
QString MessageFrom(const std::function<void()>& action);

// Planes of the given size, filled from a seed.
std::unique_ptr<host::Plane> RandomPlane(host::PlaneKind kind, int width, int height, unsigned seed);
std::vector<Sample> Samples(const host::Plane& plane);

}  // namespace qorv::test
