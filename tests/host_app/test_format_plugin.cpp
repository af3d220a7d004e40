// A format that exists only for the host's tests.  Built twice: a rich
// variant whose documents hold several grey or colour images with alpha, and
// a plain one that holds one colour image.  Its files carry a note that only
// the format's own document keeps, so a test can tell whether a save went
// through the document that loaded the file.  Every document call is written
// to the setting "Journal"; the settings "NewAnswer", "PreSaveAnswer" and
// "PropsAnswer" choose what the dialogs it pretends to show answer.
#include "formats/common/image_document.h"
#include "framework/core/host_guards.h"
#include "framework/core/safe_save.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorv {

namespace {

#ifdef TEST_FORMAT_PLAIN
constexpr bool kRich = false;
constexpr char kMagic[4] = {'Q', 'T', 'S', 'P'};
#else
constexpr bool kRich = true;
constexpr char kMagic[4] = {'Q', 'T', 'S', 'R'};
#endif
constexpr int kAboutPage = 501;
constexpr int kIconGroup = 500;

std::string ReadSetting(const char* key, const char* fallback) {
    char value[kSettingSize] = {};
    if (Host().readSetting == nullptr || Host().readSetting(HostCookieValue(), key, fallback, value) == 0)
        return fallback;
    return value;
}

void Journal(const std::string& entry) {
    const std::string journal = ReadSetting("Journal", "") + entry + ";";
    Host().writeSetting(HostCookieValue(), "Journal", journal.c_str());
}

struct TestImage {
    int width = 0;
    int height = 0;
    int grey = 0;
    int alpha = 0;
    std::vector<Sample> picture;  // width x height x (grey ? 1 : 3)
    std::vector<Sample> alphaSamples;

    int channels() const { return grey != 0 ? 1 : 3; }
    bool held() const { return !picture.empty(); }
};

bool CopyPlane(ImageHandle plane, std::vector<Sample>& samples, int width, int height, int channels,
               bool toHost) {
    for (int y = 0; y < height; ++y) {
        auto row = channels == 1 ? LockMonoRow(Host(), plane, y) : LockColorRow(Host(), plane, y);
        if (!row) return false;
        Sample* held = samples.data() + static_cast<std::size_t>(y) * width * channels;
        if (toHost)
            std::memcpy(row.get(), held, sizeof(Sample) * width * channels);
        else
            std::memcpy(held, row.get(), sizeof(Sample) * width * channels);
    }
    return true;
}

class TestDocument final : public ImageDocument {
  public:
    TestDocument() { Reset(); }

    int Reset() override {
        images_.clear();
        note_.clear();
        return 1;
    }

    int CreateNew(HWND) override {
        Journal("CreateNew");
        const int answer = std::stoi(ReadSetting("NewAnswer", "1"));
        if (answer != 1) return answer;
        images_.assign(kRich ? 2 : 1, TestImage{});
        Allocate(images_[0], 8, 6, 0, 0);
        if (kRich) Allocate(images_[1], 5, 4, 1, 1);
        note_ = "new";
        return 1;
    }

    int GetImageCount() override { return static_cast<int>(images_.size()); }

    int SetImageCount(int count) override {
        Journal("SetNumImages(" + std::to_string(count) + ")");
        if (count < 0 || (!kRich && count > 1)) return 0;
        images_.resize(static_cast<std::size_t>(count));
        return 1;
    }

    int GetImageInfo(int index, int* width, int* height, int* isGray, int* hasAlpha) override {
        const TestImage* image = Find(index);
        if (image == nullptr || !image->held()) return 0;
        *width = image->width;
        *height = image->height;
        *isGray = image->grey;
        *hasAlpha = image->alpha;
        return 1;
    }

    int GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) override {
        Journal("GetImageData(" + std::to_string(index) + ")");
        TestImage* image = Find(index);
        if (image == nullptr || !image->held()) return 0;
        if (!CopyPlane(image->grey != 0 ? gray : colour, image->picture, image->width, image->height,
                       image->channels(), true))
            return 0;
        return image->alpha == 0 ||
               CopyPlane(alpha, image->alphaSamples, image->width, image->height, 1, true);
    }

    int RelaxImageData(int index) override {
        Journal("Relax(" + std::to_string(index) + ")");
        TestImage* image = Find(index);
        if (image == nullptr) return 0;
        image->picture.clear();
        image->alphaSamples.clear();
        return 1;
    }

    int EditImageProps(HWND, int index) override {
        Journal("EditImageProps(" + std::to_string(index) + ")");
        return Find(index) != nullptr ? std::stoi(ReadSetting("PropsAnswer", "1")) : -1;
    }

    int PutImage(int index, int width, int height, int isGray, int hasAlpha, ImageHandle gray,
                 ImageHandle colour, ImageHandle alpha) override {
        Journal("PutImage(" + std::to_string(index) + "," + std::to_string(isGray) + "," +
                std::to_string(hasAlpha) + ")");
        TestImage* image = Find(index);
        if (image == nullptr) return 0;
        if (!kRich) isGray = hasAlpha = 0;
        Allocate(*image, width, height, isGray, hasAlpha);
        if (!CopyPlane(isGray != 0 ? gray : colour, image->picture, width, height, image->channels(), false))
            return 0;
        return hasAlpha == 0 || CopyPlane(alpha, image->alphaSamples, width, height, 1, false);
    }

    int LoadFile(const char* path) override {
        Journal("Load");
        std::FILE* file = std::fopen(path, "rb");
        if (file == nullptr) return -1;
        const int result = Read(file);
        std::fclose(file);
        Host().progress(HostCookieValue(), kProgressEnd, 0, nullptr, nullptr);
        return result;
    }

    int PreSave(HWND, int repeat) override {
        Journal("PreSave(" + std::to_string(repeat) + ")");
        // Like the real formats, one set of answers for all documents,
        // forgotten when the dialog is not answered.
        static bool answered = false;
        if (repeat != 0) {
            if (!answered) PluginLastMessage().SetFailure("Missing pre-save parameters");
            return answered ? 1 : -1;
        }
        const int answer = std::stoi(ReadSetting("PreSaveAnswer", "1"));
        if (answer < 0) PluginLastMessage().SetFailure("Test save options refused");
        answered = answer == 1;
        return answer;
    }

    int SaveFile(const char* path) override {
        Journal("Save");
        if (note_ == "refuse-save") {
            PluginLastMessage().SetFailure("Test write refused");
            return -1;
        }
        SafeSave out(path);
        const int count = static_cast<int>(images_.size());
        const int noteLength = static_cast<int>(note_.size());
        out.Write(kMagic, sizeof kMagic);
        out.Write(&count, sizeof count);
        out.Write(&noteLength, sizeof noteLength);
        out.Write(note_.data(), note_.size());
        for (const TestImage& image : images_) {
            if (!image.held()) return -1;
            const int header[] = {image.width, image.height, image.grey, image.alpha};
            out.Write(header, sizeof header);
            out.Write(image.picture.data(), image.picture.size() * sizeof(Sample));
            out.Write(image.alphaSamples.data(), image.alphaSamples.size() * sizeof(Sample));
        }
        return out.Commit() ? 1 : -1;
    }

  private:
    static void Allocate(TestImage& image, int width, int height, int grey, int alpha) {
        image.width = width;
        image.height = height;
        image.grey = grey;
        image.alpha = alpha;
        image.picture.assign(static_cast<std::size_t>(width) * height * image.channels(), 0);
        image.alphaSamples.assign(alpha != 0 ? static_cast<std::size_t>(width) * height : 0, 0);
    }

    TestImage* Find(int index) {
        return index >= 0 && index < static_cast<int>(images_.size())
                   ? &images_[static_cast<std::size_t>(index)]
                   : nullptr;
    }

    int Read(std::FILE* file) {
        char magic[4] = {};
        int count = 0, noteLength = 0;
        if (std::fread(magic, 1, 4, file) != 4 || std::memcmp(magic, kMagic, 4) != 0 ||
            std::fread(&count, sizeof count, 1, file) != 1 ||
            std::fread(&noteLength, sizeof noteLength, 1, file) != 1 || count < 0 || count > 1000 ||
            noteLength < 0 || noteLength > 1000) {
            PluginLastMessage().SetFailure("Not a test file");
            return -1;
        }
        note_.assign(static_cast<std::size_t>(noteLength), '\0');
        if (std::fread(note_.data(), 1, note_.size(), file) != note_.size()) return -1;
        images_.assign(static_cast<std::size_t>(count), TestImage{});
        Host().progress(HostCookieValue(), kProgressBegin, count, nullptr, "Reading test file");
        for (TestImage& image : images_) {
            int header[4] = {};
            if (std::fread(header, sizeof header, 1, file) != 1 || !WithinPixelLimit(header[0], header[1])) {
                PluginLastMessage().SetFailure("Truncated test file");
                return -1;
            }
            Allocate(image, header[0], header[1], header[2] != 0, header[3] != 0);
            if (std::fread(image.picture.data(), sizeof(Sample), image.picture.size(), file) !=
                    image.picture.size() ||
                std::fread(image.alphaSamples.data(), sizeof(Sample), image.alphaSamples.size(), file) !=
                    image.alphaSamples.size()) {
                PluginLastMessage().SetFailure("Truncated test file");
                return -1;
            }
            if (Host().progress(HostCookieValue(), kProgressStep, 1, nullptr, nullptr) != 1) return 0;
        }
        return 1;
    }

    std::vector<TestImage> images_;
    std::string note_;  // what only the format's own document keeps
};

}  // namespace

const FormatDescriptors& FormatDescriptorHook() {
    static const FormatDescriptors descriptors{
        {kRich ? "Test Rich Format" : "Test Plain Format", PluginKind::FileFormat, 1, kAboutPage, 1,
         kFormatServiceList},
        {kMagic[0], kMagic[1], kMagic[2], kMagic[3], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        kRich ? "TSR" : "TSP",
        kRich ? "TSR" : "TSP;TSP2",
        kIconGroup,
        kRich ? std::array<int, 8>{1, 1, 1, 1, 1, 1, 0, 1} : std::array<int, 8>{1, 1, 0, 0, 0, 1, 1, 1}};
    return descriptors;
}

std::unique_ptr<ImageDocument> NewDocument() {
    return std::make_unique<TestDocument>();
}

bool IdentifyFile(std::FILE* file) {
    char magic[4] = {};
    return std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, kMagic, 4) == 0;
}

int EditDefaultProps(HWND) {
    Journal("EditDefaultProps");
    return 1;
}

}  // namespace qorv
