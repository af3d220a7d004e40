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
    Refresh(layer);
}

void DocumentView::Refresh(const ShownLayer& layer) {
    imageIndex_ = std::clamp(imageIndex_, 0, document_->imageCount() - 1);
    const host::DocumentImage& image = document_->image(imageIndex_);
    if (layer.component == nullptr) {
        picture_->SetImage(PlaneToImage(*image.picture, image.alpha.get()));
        return;
    }
    std::unique_ptr<host::Plane> widened;
    if (image.grey()) widened = host::GreyToColour(*image.picture);
    const host::Plane& colour = widened != nullptr ? *widened : *image.picture;
    std::unique_ptr<host::Plane> shown = host::RenderComponent(*layer.component, colour, layer.look);
    picture_->SetImage(shown != nullptr ? PlaneToImage(*shown, nullptr) : QImage());
}

bool DocumentView::Shows(const host::HostImage* plane) const {
    if (plane == nullptr) return false;
    const host::DocumentImage& image = document_->images().at(static_cast<std::size_t>(imageIndex_));
    return plane == image.picture.get() || plane == image.alpha.get();
}

QString DescribeImage(const host::DocumentImage& image) {
    return QStringLiteral("%1 \u00d7 %2, %3%4")
        .arg(image.width())
        .arg(image.height())
        .arg(image.grey() ? QStringLiteral("grey") : QStringLiteral("RGB"))
        .arg(image.alpha != nullptr ? QStringLiteral(" + alpha") : QString());
}

}  // namespace qorv::studio
