// A format that exists only for the tests of the format frame: its documents
// count images and nothing more; files starting with "TEST" are its own.
#include "formats/common/image_document.h"
#include "framework/core/host_services.h"

#include <cstring>
#include <stdexcept>

namespace qorv {

namespace {
class CountingDocument final : public ImageDocument {
  public:
    CountingDocument() { Reset(); }
    int Reset() override {
        count_ = 0;
        return 1;
    }
    int CreateNew(HWND) override {
        count_ = 1;
        return 0;  // as if the dialog was cancelled
    }
    int GetImageCount() override { return count_; }
    int SetImageCount(int count) override {
        if (count < 0) throw std::runtime_error("negative count");
        count_ = count;
        return 1;
    }
    int GetImageInfo(int, int*, int*, int*, int*) override { return 0; }
    int GetImageData(int, ImageHandle, ImageHandle, ImageHandle) override { return 0; }
    int RelaxImageData(int) override { return 0; }
    int EditImageProps(HWND, int) override { return 0; }
    int PutImage(int, int, int, int, int, ImageHandle, ImageHandle, ImageHandle) override { return 0; }
    int LoadFile(const char*) override { return 1; }
    int PreSave(HWND, int) override { return 1; }
    int SaveFile(const char*) override { return 1; }

  private:
    int count_ = 0;
};
}  // namespace

const FormatDescriptors& FormatDescriptorHook() {
    static const FormatDescriptors descriptors{
        {"Test Format", PluginKind::FileFormat, 1, 77, 1, kFormatServiceList},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
        "TST",
        "TST;TEST",
        76,
        {1, 0, 1, 0, 1, 0, 1, 0}};
    return descriptors;
}

std::unique_ptr<ImageDocument> NewDocument() {
    return std::make_unique<CountingDocument>();
}

bool IdentifyFile(std::FILE* file) {
    char magic[4] = {};
    return std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "TEST", 4) == 0;
}

int EditDefaultProps(HWND) {
    return 1;
}

}  // namespace qorv
