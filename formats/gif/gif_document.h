// GifDocument: the document of the GIF plug-in.  It holds one GIF file's
// settings, palettes and index planes; the host sees only colour planes,
// expanded through the palettes, and hands colour planes in, which the host's
// quantizer reduces to palettes.
#pragma once

#include "gif_data.h"

#include "formats/common/image_document.h"

namespace qorv::gif {

struct SaveAnswers;

class GifDocument final : public ImageDocument {
  public:
    GifDocument() { Reset(); }

    int Reset() override;
    int CreateNew(HWND parent) override;
    int GetImageCount() override { return data_.settings.imageCount; }
    int SetImageCount(int count) override;
    int GetImageInfo(int index, int* width, int* height, int* isGray, int* hasAlpha) override;
    int GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) override;
    int RelaxImageData(int index) override;
    int EditImageProps(HWND parent, int index) override;
    int PutImage(int index, int width, int height, int isGray, int hasAlpha, ImageHandle gray,
                 ImageHandle colour, ImageHandle alpha) override;
    int LoadFile(const char* path) override;
    int PreSave(HWND parent, int repeat) override;
    int SaveFile(const char* path) override;

    const GifData& data() const { return data_; }

  private:
    bool ValidIndex(int index) const;
    // Keeps one image per record: images from position count on are
    // destroyed, new ones start blank from their records.
    void AllocateImages(int count);
    // Takes the answers of a save dialog but keeps the sizes of the pixels
    // the document holds, and all of its images unless the answers asked
    // for the first ones only.  False, with the message set and nothing
    // taken, when an image would end past what a GIF file holds.
    bool TakeSaveAnswers(const SaveAnswers& answers);
    // Gives records the sizes of the pixels their images hold.
    void KeepPixelSizes();
    // The records as KeepPixelSizes would leave them.
    std::vector<GifImageSettings> WithPixelSizes(std::vector<GifImageSettings> records) const;
    void CoverImagesWithCanvas();

    GifData data_;
    // Filled by PutImage alone, with no screen from a file or an answer:
    // the canvas follows the images.
    bool canvasFollowsImages_ = false;
};

// The answers of the plug-in's last save dialog, for repeated saves.
struct SaveAnswers {
    GifSettings settings;
    // The user lowered the image count below the images the document held:
    // a save writes the first settings.imageCount images.  Otherwise the
    // answers are for all the images there are.
    bool firstImagesOnly = false;

    void Reset() { *this = SaveAnswers{}; }
};
SaveAnswers& LastSaveAnswers();

}  // namespace qorv::gif
