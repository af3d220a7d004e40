// One run of an image processor on one image of a document, as the host
// hands it over: destination planes that start as copies of the source, a
// grey image widened to colour (processors work on colour planes), and what
// the image holds once the run is committed.
#pragma once

#include "host/app/document_view.h"
#include "host/core/document.h"
#include "host/core/host.h"

#include <memory>
#include <optional>
#include <string>

namespace qorv::studio {

class ProcessorRun {
  public:
    ProcessorRun(host::Host& host, host::PluginLibrary& processor, host::DocumentImage& image);
    ProcessorRun(const ProcessorRun&) = delete;
    ProcessorRun& operator=(const ProcessorRun&) = delete;

    // Whether a processor is given the alpha plane with the colour plane:
    // those that change the size (the seventh capability flag) must resize
    // alpha too, or it would no longer fit the picture; the others work on
    // components of the colour plane and never read alpha.
    static bool HandlesAlpha(const host::PluginLibrary& processor);

    // dllImageProcess with its dialog: 1 committed, 0 cancelled, -1 failed.
    // With keepDialog a committed run hands its dialog to the processor's
    // library, which holds it until it is finished; keptDialog() names it.
    int Process(HWND parent, bool keepDialog);
    // dllImageProcessNext: the kept dialog's last Apply repeated on this
    // image without a dialog; 1 done, -1 failed.
    int ProcessNext(void* keptDialog);
    void* keptDialog() const { return keptDialog_; }

    // True for the destination planes of the run.
    bool Writes(const host::HostImage* plane) const;
    // A component stored into the destination: the one that a grey image's
    // result is taken from.
    void NoteStoredComponent(int componentId);

    // The planes as the image would hold them if the run were committed
    // now: the preview.  Valid until the next call or the run's end.
    ImagePlanes Result();
    // Gives the result to the image: the planes that the processor said it
    // modified.  Fails with the reason, leaving the image as it was, when
    // the picture and alpha would no longer be of one size.
    bool CommitTo(host::DocumentImage& image, std::string& reason);

  private:
    // The colour plane that the processor reads.
    host::Plane& source();

    host::Host& host_;
    host::PluginLibrary& processor_;
    host::DocumentImage& image_;
    bool doAlpha_;
    std::unique_ptr<host::Plane> widened_;  // a grey picture as colour
    std::unique_ptr<host::Plane> dstColour_;
    std::unique_ptr<host::Plane> dstAlpha_;
    std::unique_ptr<host::Plane> greyResult_;
    std::optional<int> storedComponent_;
    bool colourModified_ = false;
    bool alphaModified_ = false;
    void* keptDialog_ = nullptr;
};

}  // namespace qorv::studio
