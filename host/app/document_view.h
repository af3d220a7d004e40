// One open document in the window: the host document, which of its images
// is shown, and its picture.
#pragma once

#include "host/app/picture_view.h"
#include "host/core/component_view.h"
#include "host/core/document.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace qorv::studio {

// The planes of an image as the window and the viewers see them: the
// document's own, or a processor's preview in their place.
struct ImagePlanes {
    host::Plane* picture = nullptr;  // colour, or mono for a grey image
    host::Plane* alpha = nullptr;    // null without alpha

    bool grey() const { return picture->kind() == host::PlaneKind::Mono; }
};

// What the window shows of an image: the picture itself, or one component.
struct ShownLayer {
    const host::Component* component = nullptr;  // null: the picture
    host::ComponentLook look;
};

class DocumentView : public QWidget {
    Q_OBJECT
  public:
    // untitledName: what to call the document until it has a file.
    DocumentView(std::unique_ptr<host::Document> document, QString untitledName, QWidget* parent = nullptr);

    host::Document& document() { return *document_; }
    const host::Document& document() const { return *document_; }
    PictureView& picture() { return *picture_; }

    // The file name, or the untitled name.
    QString DisplayName() const;

    int imageIndex() const { return imageIndex_; }
    void SelectImage(int index, const ShownLayer& layer);
    // Renders the shown image again, after the document or the layer changed.
    void Refresh(const ShownLayer& layer);
    // True when the plane is one of the shown image's planes.
    bool Shows(const host::HostImage* plane) const;

    // A processor's preview shown in place of the image until it is
    // withdrawn (std::nullopt); the planes stay the processor's.
    void SetPreview(std::optional<ImagePlanes> preview, const ShownLayer& layer);
    bool previewShown() const { return preview_.has_value(); }
    // The preview while one is shown, else the shown image's planes.
    ImagePlanes shownPlanes();

  private:
    std::unique_ptr<host::Document> document_;
    QString untitledName_;
    PictureView* picture_;
    int imageIndex_ = 0;
    std::optional<ImagePlanes> preview_;
};

// A short description of an image: "640 x 480, RGB + alpha".
QString DescribeImage(const host::DocumentImage& image);
QString DescribeImage(const ImagePlanes& planes);

}  // namespace qorv::studio
