// CSizeDialog: what the dialogs of the processors that give an image a new
// size (resampling and canvas redimension) share: the coupled width and
// height fields, the fill colour chosen through the host, the cumulative
// toggle, the preview shown after an Apply and withdrawn at the next change,
// Commit only of a complete result, and the compiled help.
#pragma once

#include "formats/common/color_button.h"
#include "framework/core/host_guards.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/image_button.h"
#include "platform/dialog.h"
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

    // The ids of the command buttons, the same in every such dialog.
    static constexpr int kApplyId = 3;

  protected:
    enum class Axis { Width, Height };

    // Gives an image button its icons, tooltip and start state.
    static void SetUpImageButton(CImageButton* button, int activeIcon, int inactiveIcon, const char* tooltip,
                                 bool checked);
    // Sets up the cumulative toggle and the Apply and Commit buttons, which
    // start disabled; the toggle is hidden for a kept dialog, which never
    // runs cumulatively.
    void SetUpCommands(CImageButton* cumulative, CImageButton* apply, CImageButton* commit);

    // A size field's text changed: reads it, couples the other field when
    // the dimensions are locked or the aspect ratio is kept, and returns
    // true when the value changed (the change is then pending).
    bool OnSizeText(Axis changed, QLineEdit* widthEdit, QLineEdit* heightEdit);
    // Writes a size into its field as the program, without coupling.
    void ShowSize(QLineEdit* edit, int value);

    // A setting changed: the change is pending and a non-cumulative preview
    // goes.
    void SettingChanged();
    // Withdraws the preview when asked to or when a non-cumulative one is
    // shown; Apply is enabled exactly while a change is pending.
    void UpdatePreviewState(bool withdrawAlways);
    void OnCumulativeClick();
    // Opens the host's colour chooser on the button's colour; a chosen
    // colour becomes the button's face and a pending change.
    void ChooseColour(CColorButton& button);

    // A new size must have pixels and stay within the pixel limit of an
    // image; otherwise false, with a message when showMessages.
    bool AcceptableNewSize(double width, double height, bool showMessages);
    // Ends an Apply: a success shows the preview and allows Commit; a
    // failure after the destination was written takes Commit back, since the
    // destination holds no complete result.
    void FinishApply(ApplyOutcome outcome);

    // Commit, only of a complete applied result.
    void OnOK() override;
    // F1: the plug-in's compiled help.
    void OnHelp() override;

    // The decimal integer at the start of a field's text; 0 when there is
    // none.
    static int FieldInteger(const QString& text);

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

  private:
    const QString pluginName_;
    bool resultReady_ = false;  // the destination holds a complete applied result
    CImageButton* cumulativeButton_ = nullptr;
    CImageButton* applyButton_ = nullptr;
    CImageButton* commitButton_ = nullptr;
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
