#include "host/app/processor_run.h"

#include "host/core/plane_convert.h"

#include <cstring>

namespace qorv::studio {

namespace {

// The capability flag of the processors that change the image's size.
constexpr std::size_t kChangesSizeFlag = 6;

std::unique_ptr<host::Plane> CopyOf(const host::Plane& plane) {
    auto copy = std::make_unique<host::Plane>(plane.kind(), plane.Width(), plane.Height());
    std::memcpy(copy->Data(), plane.Data(), plane.RowBytes() * static_cast<std::size_t>(plane.Height()));
    return copy;
}

}  // namespace

bool ProcessorRun::HandlesAlpha(const host::PluginLibrary& processor) {
    return processor.processorInfo().flags[kChangesSizeFlag] != 0;
}

ProcessorRun::ProcessorRun(host::Host& host, host::PluginLibrary& processor, host::DocumentImage& image)
    : host_(host),
      processor_(processor),
      image_(image),
      doAlpha_(image.alpha != nullptr && HandlesAlpha(processor)) {
    if (image.grey()) widened_ = host::GreyToColour(*image.picture);
    dstColour_ = CopyOf(source());
    dstAlpha_ = doAlpha_ ? CopyOf(*image.alpha) : std::make_unique<host::Plane>(host::PlaneKind::Mono);
}

int ProcessorRun::Process(HWND parent, bool keepDialog) {
    auto process = processor_.Export<DllImageProcessFn>("dllImageProcess");
    if (process == nullptr) return -1;
    int colourModified = 0;
    int alphaModified = 0;
    void* dialog = nullptr;
    const int result =
        process(parent, keepDialog ? 1 : 0, 1, doAlpha_ ? 1 : 0, source().handle(),
                doAlpha_ ? image_.alpha->handle() : nullptr, 0, &colourModified, &alphaModified,
                dstColour_->handle(), doAlpha_ ? dstAlpha_->handle() : nullptr, &dialog);
    if (result != 1) return result;
    colourModified_ = colourModified != 0;
    alphaModified_ = doAlpha_ && alphaModified != 0;
    if (keepDialog && dialog != nullptr) {
        keptDialog_ = dialog;
        processor_.NoteKeptDialog(dialog);
    }
    return 1;
}

int ProcessorRun::ProcessNext(void* keptDialog) {
    auto next = processor_.Export<DllImageProcessNextFn>("dllImageProcessNext");
    if (next == nullptr || keptDialog == nullptr) return -1;
    const int result = next(0, keptDialog, 1, doAlpha_ ? 1 : 0, source().handle(),
                            doAlpha_ ? image_.alpha->handle() : nullptr, 0, 0, dstColour_->handle(),
                            doAlpha_ ? dstAlpha_->handle() : nullptr);
    if (result != 1) return -1;
    // The repeat reports no flags: it changed what the first run changed.
    colourModified_ = true;
    alphaModified_ = doAlpha_;
    return 1;
}

host::Plane& ProcessorRun::source() {
    return widened_ != nullptr ? *widened_ : *image_.picture;
}

bool ProcessorRun::Writes(const host::HostImage* plane) const {
    return plane != nullptr && (plane == dstColour_.get() || (doAlpha_ && plane == dstAlpha_.get()));
}

void ProcessorRun::NoteStoredComponent(int componentId) {
    storedComponent_ = componentId;
}

ImagePlanes ProcessorRun::Result() {
    host::Plane* picture = dstColour_.get();
    if (widened_ != nullptr) {
        // A grey image stays grey: its result is the component the
        // processor worked on (a processor of whole pixels treats the three
        // samples alike, so their mean gives the grey result back).
        const host::Component* component =
            storedComponent_ ? host_.FindComponent(*storedComponent_) : nullptr;
        greyResult_ = host::ComponentToGrey(component, *dstColour_);
        picture = greyResult_.get();
    }
    return {picture, doAlpha_ ? dstAlpha_.get() : image_.alpha.get()};
}

bool ProcessorRun::CommitTo(host::DocumentImage& image, std::string& reason) {
    const ImagePlanes result = Result();
    const host::Plane* picture = colourModified_ ? result.picture : image.picture.get();
    const host::Plane* alpha = alphaModified_ ? result.alpha : image.alpha.get();
    if (alpha != nullptr && (alpha->Width() != picture->Width() || alpha->Height() != picture->Height())) {
        reason = "The result's picture and transparency differ in size";
        return false;
    }
    if (colourModified_) image.picture = widened_ != nullptr ? std::move(greyResult_) : std::move(dstColour_);
    if (alphaModified_) image.alpha = std::move(dstAlpha_);
    return true;
}

}  // namespace qorv::studio
