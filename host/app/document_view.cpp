#include "host/app/document_view.h"

#include "host/app/plane_image.h"
#include "host/core/plane_convert.h"

#include <QFileInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace qorv::studio {

DocumentView::DocumentView(std::unique_ptr<host::Document> document, QString untitledName, QWidget* parent)
    : QWidget(parent),
      document_(std::move(document)),
      untitledName_(std::move(untitledName)),
      picture_(new PictureView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
}

QString DocumentView::DisplayName() const {
    if (document_->path().empty()) return untitledName_;
    return QFileInfo(QString::fromStdString(document_->path())).fileName();
}

void DocumentView::SelectImage(int index, const ShownLayer& layer) {
    if (index < 0 || index >= document_->imageCount()) return;
    imageIndex_ = index;
    preview_.reset();
    Refresh(layer);
}

ImagePlanes DocumentView::shownPlanes() {
    if (preview_) return *preview_;
    imageIndex_ = std::clamp(imageIndex_, 0, document_->imageCount() - 1);
    host::DocumentImage& image = document_->image(imageIndex_);
    return {image.picture.get(), image.alpha.get()};
}

void DocumentView::SetPreview(std::optional<ImagePlanes> preview, const ShownLayer& layer) {
    preview_ = preview;
    Refresh(layer);
}

void DocumentView::Refresh(const ShownLayer& layer) {
    const ImagePlanes planes = shownPlanes();
    // A preview of another size than its alpha (a processor that resized
    // only the colour) is shown without the alpha.
    const host::Plane* alpha = planes.alpha != nullptr && planes.alpha->Width() == planes.picture->Width() &&
                                       planes.alpha->Height() == planes.picture->Height()
                                   ? planes.alpha
                                   : nullptr;
    if (layer.component == nullptr) {
        picture_->SetImage(PlaneToImage(*planes.picture, alpha));
        return;
    }
    std::unique_ptr<host::Plane> widened;
    if (planes.grey()) widened = host::GreyToColour(*planes.picture);
    const host::Plane& colour = widened != nullptr ? *widened : *planes.picture;
    std::unique_ptr<host::Plane> shown = host::RenderComponent(*layer.component, colour, layer.look);
    picture_->SetImage(shown != nullptr ? PlaneToImage(*shown, nullptr) : QImage());
}

bool DocumentView::Shows(const host::HostImage* plane) const {
    if (plane == nullptr) return false;
    const host::DocumentImage& image = document_->images().at(static_cast<std::size_t>(imageIndex_));
    return plane == image.picture.get() || plane == image.alpha.get();
}

QString DescribeImage(const ImagePlanes& planes) {
    return QStringLiteral("%1 \u00d7 %2, %3%4")
        .arg(planes.picture->Width())
        .arg(planes.picture->Height())
        .arg(planes.grey() ? QStringLiteral("grey") : QStringLiteral("RGB"))
        .arg(planes.alpha != nullptr ? QStringLiteral(" + alpha") : QString());
}

QString DescribeImage(const host::DocumentImage& image) {
    return DescribeImage(ImagePlanes{image.picture.get(), image.alpha.get()});
}

}  // namespace qorv::studio
