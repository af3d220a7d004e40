// QrvDocument: the document of the QRV format, an ordered list of grey or RGB
// images with optional alpha, held at the host's sample depth.
#pragma once

#include "formats/common/image_document.h"
#include "qrv_image.h"

#include <cstdio>
#include <vector>

namespace qorv {

class QrvDocument final : public ImageDocument {
  public:
    QrvDocument() { Reset(); }

    int Reset() override;
    int CreateNew(HWND parent) override;
    int GetImageCount() override { return static_cast<int>(images_.size()); }
    int SetImageCount(int count) override;
    int GetImageInfo(int index, int* width, int* height, int* isGray, int* hasAlpha) override;
    int GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) override;
    int RelaxImageData(int index) override;
    int EditImageProps(HWND parent, int index) override;
    int PutImage(int index, int width, int height, int isGray, int hasAlpha, ImageHandle gray,
                 ImageHandle colour, ImageHandle alpha) override;
    int LoadFile(const char* path) override;
    int PreSave(HWND, int) override { return 1; }  // the format has no save options
    int SaveFile(const char* path) override;

    int version = 0;
    std::vector<QrvImage>& images() { return images_; }
    const std::vector<QrvImage>& images() const { return images_; }

  private:
    // The image at a 0-based index, compared unsigned; null past the end.
    QrvImage* Find(int index);

    std::vector<QrvImage> images_;
};

// The QRV file codec.  Both return 1 when done, 0 when the user cancelled the
// progress and -1 on any error; both report progress but leave its end to the
// caller.
int ReadQrvFile(QrvDocument& document, std::FILE* file, const char* path);
int WriteQrvFile(QrvDocument& document, std::FILE* file, const char* path);

}  // namespace qorv
