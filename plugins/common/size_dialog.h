// CSizeDialog: what the dialogs of the processors that give an image a new
// size (resampling and canvas redimension) share: the coupled width and
// height fields, the fill colour chosen through the host, the cumulative
// toggle, the preview shown after an Apply and withdrawn at the next change,
// Commit only of a complete result, and the compiled help.
#pragma once

#include "framework/core/host_guards.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/color_button.h"
#include "framework/widgets/image_button.h"
#include "platform/dialog.h"
#include "platform/spin_button.h"
#include "plugins/common/size_apply.h"

#include <QLineEdit>
#include <QString>

namespace qorv {

class CSizeDialog : public CDialog {
    Q_OBJECT

  public:
    CSizeDialog(QWidget* parent, bool keepDialog, const PlaneSet& planes, QString pluginName);

    // Repeats the last applied settings on further planes without showing
    // anything, as a kept dialog does; false when it failed.
    virtual bool ApplyAgain(const PlaneSet& planes) = 0;
    // An applied result stands in the destination: none after a withdrawal
    // or a failed Apply, which put the source back.
    bool resultShown() const { return previewShown_; }

  protected:
    // The controls that every such dialog has and this class drives.
    struct SizeControls {
        CSpinButton* widthSpin;
        CSpinButton* heightSpin;
        CImageButton* lock;
        CImageButton* aspect;
        CImageButton* cumulative;
        CImageButton* apply;
        CImageButton* commit;
        CImageButton* cancel;
        QWidget* colour;  // the fill colour's button
        int colourId;
        COLORREF startColour;
    };
    // The plug-in's icons for them: active, then inactive for a toggle.
    struct SizeIcons {
        int lockOn, lockOff;
        int aspectOn, aspectOff;
        int cumulativeOn, cumulativeOff;
        int apply, commit, cancel;
    };

    // From the constructor, once the form is set up.
    void AttachSizeControls(const SizeControls& controls);
    // From OnInitDialog: the fields show the source size; the buttons get
    // their icons, tooltips and start states; the cumulative toggle is hidden
    // for a kept dialog, which never runs cumulatively; Apply and Commit
    // start disabled.
    void SetUpSizeControls(const SizeIcons& icons);
    // Maps what the shared controls do: a size field's text couples the
    // other field, lock and aspect toggle the coupling, the cumulative
    // toggle and the colour chooser.
    void MapSizeMessages();

    // Gives an image button its icons, tooltip and start state.
    static void SetUpImageButton(CImageButton* button, int activeIcon, int inactiveIcon, const char* tooltip,
                                 bool checked);

    // The aspect ratio that a kept aspect couples the fields by.
    virtual void ComputeAspectRatio() = 0;
    // Enables the controls as the dialog's state allows; also after a size
    // field changed the size.
    virtual void UpdateControls() = 0;

    // The typed width and height must both be positive; otherwise false,
    // with a message and the field focused when showMessages.
    bool TypedSizePositive(bool showMessages);

    // A setting changed: the change is pending and a non-cumulative preview
    // goes.
    void SettingChanged();
    // Withdraws the preview when asked to or when a non-cumulative one is
    // shown; Apply is enabled exactly while a change is pending.
    void UpdatePreviewState(bool withdrawAlways);
    void OnCumulativeClick();
    // A new size must have pixels and stay within the pixel limit of an
    // image; otherwise false, with a message when showMessages.
    bool AcceptableNewSize(double width, double height, bool showMessages);
    // Ends an Apply: a success shows the preview and allows Commit; a
    // failure after the destination was written, which put the source back,
    // takes Commit back.
    void FinishApply(ApplyOutcome outcome);

    // Commit, only of a complete applied result.
    void OnOK() override;
    // F1: the plug-in's compiled help.
    void OnHelp() override;

    const bool keepDialog_;
    const PlaneSet planes_;
    int width_ = 0;
    int height_ = 0;
    bool maintainAspect_ = false;
    bool lockDimensions_ = true;
    bool updatingEdits_ = false;
    bool changesPending_ = false;
    bool previewShown_ = false;
    bool cumulative_ = false;
    double aspectRatio_ = 1.0;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    CColorButton colourButton_;

  private:
    enum class Axis { Width, Height };

    // A size field's text changed: reads it, couples the other field when
    // the dimensions are locked or the aspect ratio is kept, and returns
    // true when the value changed (the change is then pending).
    bool OnSizeText(Axis changed);
    // Writes a size into its field as the program, without coupling.
    void ShowSize(QLineEdit* edit, int value);
    // Opens the host's colour chooser on the fill colour; a chosen colour
    // becomes the button's face and a pending change.
    void ChooseColour();

    const QString pluginName_;
    bool resultReady_ = false;  // an Apply succeeded and no written one has failed since
    SizeControls controls_{};
};

// The run hooks of such a processor: the modal dialog, and the kept dialog
// repeating its Apply on further images.
template <class Dialog>
int RunSizeDialog(const ProcessRequest& request);
int RunSizeNext(const NextRequest& request);

// The request's planes.
PlaneSet PlanesOf(const ProcessRequest& request);
PlaneSet PlanesOf(const NextRequest& request);

// Hands the committed dialog to the host when it asked to keep it.
int CommitSizeDialog(const ProcessRequest& request, std::unique_ptr<CSizeDialog> dialog);

template <class Dialog>
int RunSizeDialog(const ProcessRequest& request) {
    auto dialog = std::make_unique<Dialog>(request.parent, request.keepDialog, PlanesOf(request));
    if (dialog->DoModal() != kIdOk) return 0;
    return CommitSizeDialog(request, std::move(dialog));
}

}  // namespace qorv
