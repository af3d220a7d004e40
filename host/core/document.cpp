#include "host/core/document.h"

#include "host/core/plane_convert.h"

#include <filesystem>
#include <map>

namespace qorv::host {

namespace {

// Positions of the format flags that say what a format can hold.
constexpr std::size_t kGreyFlag = 2;
constexpr std::size_t kAlphaFlag = 3;
constexpr std::size_t kSeveralImagesFlag = 4;
constexpr std::size_t kPaletteFlag = 6;

// For each format, the document whose save options it was given last.
std::map<const PluginLibrary*, const Document*>& LastAnswered() {
    static std::map<const PluginLibrary*, const Document*> answered;
    return answered;
}

std::string ImageAction(const char* verb, int index) {
    return std::string(verb) + " image " + std::to_string(index + 1);
}

[[noreturn]] void Fail(const PluginLibrary& format, const std::string& file, const std::string& action) {
    throw DocumentFailure(file, action, format.LastMessage());
}

std::unique_ptr<FormatDocument> OpenFormatDocument(PluginLibrary& format, HWND parent, bool noDialog,
                                                   const std::string& file) {
    if (const char* missing = FormatDocument::MissingExport(format))
        throw DocumentFailure(file, format.displayName() + " lacks " + missing, {});
    return std::make_unique<FormatDocument>(format, parent, noDialog);
}

}  // namespace

FormatAbilities AbilitiesOf(const PluginLibrary& format) {
    const auto& flags = format.formatInfo().flags;
    return {flags[kGreyFlag] != 0, flags[kAlphaFlag] != 0, flags[kSeveralImagesFlag] != 0,
            flags[kPaletteFlag] != 0};
}

DocumentFailure::DocumentFailure(std::string file, std::string action, std::string pluginMessage)
    : std::runtime_error(file + ": " + action + (pluginMessage.empty() ? "" : ": " + pluginMessage)),
      file_(std::move(file)),
      action_(std::move(action)),
      pluginMessage_(std::move(pluginMessage)) {}

PluginLibrary* IdentifyFormat(const Host& host, const std::string& path, std::string* refusal) {
    if (refusal != nullptr) refusal->clear();
    for (PluginLibrary* format : host.PluginsOfKind(PluginKind::FileFormat)) {
        auto identify = format->Export<DllIdentifyImageFileFn>("dllIdentifyImageFile");
        if (identify == nullptr || FormatDocument::MissingExport(*format) != nullptr) continue;
        if (identify(path.c_str()) == 1) {
            if (refusal != nullptr) refusal->clear();
            return format;
        }
        if (refusal != nullptr && refusal->empty()) *refusal = format->LastMessage();
    }
    return nullptr;
}

Document::Document(std::unique_ptr<FormatDocument> kept) : kept_(std::move(kept)) {}

Document::~Document() {
    std::erase_if(LastAnswered(), [this](const auto& entry) { return entry.second == this; });
}

std::unique_ptr<Document> Document::Load(PluginLibrary& format, const std::string& path) {
    auto kept = OpenFormatDocument(format, nullptr, true, path);
    if (kept->createResult() != 1) Fail(format, path, "Could not create a document");
    const int loaded = kept->Load(path);
    if (loaded == 0) return nullptr;
    // A format that gives no words of its own is at least named, with the file.
    if (loaded != 1)
        Fail(format, path,
             format.displayName() + " could not read " + std::filesystem::path(path).filename().string());
    std::unique_ptr<Document> document(new Document(std::move(kept)));
    document->ReadImages(path);
    document->path_ = path;
    return document;
}

std::unique_ptr<Document> Document::CreateNew(PluginLibrary& format, HWND parent) {
    const std::string untitled = "New " + format.displayName() + " document";
    auto kept = OpenFormatDocument(format, parent, false, untitled);
    if (kept->createResult() == 0) return nullptr;
    if (kept->createResult() != 1) Fail(format, untitled, "Could not create a document");
    std::unique_ptr<Document> document(new Document(std::move(kept)));
    document->ReadImages(untitled);
    return document;
}

void Document::ReadImages(const std::string& file) {
    const PluginLibrary& format = kept_->format();
    const int count = kept_->ImageCount();
    if (count < 0) Fail(format, file, "Could not count the images");
    if (count == 0) throw DocumentFailure(file, "The file holds no image", format.LastMessage());
    for (int index = 0; index < count; ++index) {
        int width = 0, height = 0;
        bool grey = false, alpha = false;
        if (kept_->ImageInfo(index, width, height, grey, alpha) != 1)
            Fail(format, file, ImageAction("Could not read the size of", index));
        // The size comes from the file: checked before any memory is taken.
        if (width <= 0 || height <= 0 || !AcceptableSize(width, height))
            throw DocumentFailure(file,
                                  "Image " + std::to_string(index + 1) + " has an unusable size, " +
                                      std::to_string(width) + " x " + std::to_string(height),
                                  {});
        DocumentImage image;
        image.picture = std::make_unique<Plane>(grey ? PlaneKind::Mono : PlaneKind::Colour, width, height);
        if (alpha) image.alpha = std::make_unique<Plane>(PlaneKind::Mono, width, height);
        if (kept_->ImageData(index, grey ? image.picture->handle() : nullptr,
                             grey ? nullptr : image.picture->handle(),
                             alpha ? image.alpha->handle() : nullptr) != 1)
            Fail(format, file, ImageAction("Could not read", index));
        // The host holds the pixels now; the format may let its copy go.
        // Whether it does changes nothing for the host.
        kept_->Relax(index);
        images_.push_back(std::move(image));
    }
}

SaveLosses Document::LossesSavingAs(const PluginLibrary& format) const {
    const FormatAbilities abilities = AbilitiesOf(format);
    SaveLosses losses;
    const std::size_t kept = abilities.severalImages ? images_.size() : 1;
    for (std::size_t index = 0; index < kept && index < images_.size(); ++index)
        losses.alpha = losses.alpha || (images_[index].alpha != nullptr && !abilities.alpha);
    losses.images = static_cast<int>(images_.size() - kept);
    return losses;
}

void Document::PutImages(FormatDocument& target, const std::string& file) const {
    const PluginLibrary& format = target.format();
    const FormatAbilities abilities = AbilitiesOf(format);
    const int count = abilities.severalImages ? imageCount() : 1;
    if (target.SetImageCount(count) != 1) Fail(format, file, "Could not set the number of images");
    for (int index = 0; index < count; ++index) {
        const DocumentImage& image = images_[static_cast<std::size_t>(index)];
        // A format without grey images takes a grey image as colour.
        std::unique_ptr<Plane> widened;
        if (image.grey() && !abilities.grey) widened = GreyToColour(*image.picture);
        const bool grey = image.grey() && abilities.grey;
        const bool alpha = image.alpha != nullptr && abilities.alpha;
        Plane* colour = widened != nullptr ? widened.get() : image.picture.get();
        if (target.PutImage(index, image.width(), image.height(), grey, alpha,
                            grey ? image.picture->handle() : nullptr, grey ? nullptr : colour->handle(),
                            alpha ? image.alpha->handle() : nullptr) != 1)
            Fail(format, file, ImageAction("Could not hand over", index));
    }
}

bool Document::MayRepeatSaveOptions(const PluginLibrary& format, const std::string& path) const {
    auto answered = LastAnswered().find(&format);
    return answered != LastAnswered().end() && answered->second == this && &format == &kept_->format() &&
           path == path_;
}

Outcome Document::Save(PluginLibrary& format, const std::string& path, HWND parent, SaveOptions options) {
    // Another format gets a document of its own; the kept one stays until
    // the save is done, so that a failed save leaves everything as it was.
    std::unique_ptr<FormatDocument> other;
    if (&format != &kept_->format()) {
        other = OpenFormatDocument(format, parent, true, path);
        if (other->createResult() != 1) Fail(format, path, "Could not create a document");
    }
    FormatDocument& target = other != nullptr ? *other : *kept_;
    PutImages(target, path);
    bool repeat = options == SaveOptions::Remembered && MayRepeatSaveOptions(format, path);
    int asked = target.PreSave(parent, repeat);
    // A format that no longer holds the answers asks them again.
    if (repeat && asked == -1) {
        repeat = false;
        asked = target.PreSave(parent, false);
    }
    // A dialog that was not answered may have made the format forget the
    // answers it held.
    if (!repeat) LastAnswered().erase(&format);
    if (asked == 0) return Outcome::Cancelled;
    if (asked != 1) Fail(format, path, "The save options were not accepted");
    LastAnswered()[&format] = this;
    const int saved = target.Save(path);
    if (saved == 0) return Outcome::Cancelled;
    if (saved != 1) Fail(format, path, "Could not write the file");
    if (other != nullptr) kept_ = std::move(other);
    path_ = path;
    modified_ = false;
    return Outcome::Done;
}

Outcome Document::EditImageProperties(HWND parent, int index) {
    const int result = kept_->EditImageProps(parent, index);
    if (result == 0) return Outcome::Cancelled;
    if (result != 1)
        Fail(kept_->format(), path_.empty() ? format().displayName() : path_,
             ImageAction("Could not show the properties of", index));
    modified_ = true;
    return Outcome::Done;
}

}  // namespace qorv::host
