// A host document: the images of one file as the host holds them, and the
// format plug-in's own document kept open beside them for as long as the
// host document lives, so that what only the format knows of the file (an
// animation's delays and loop count, a bitmap's header) survives a save.
#pragma once

#include "host/core/format_document.h"
#include "host/core/host.h"
#include "host/core/image.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qorv::host {

// One image: a colour plane, or a mono plane for a grey image, and an
// optional alpha plane of the same size.
struct DocumentImage {
    std::unique_ptr<Plane> picture;
    std::unique_ptr<Plane> alpha;

    bool grey() const { return picture->kind() == PlaneKind::Mono; }
    int width() const { return picture->Width(); }
    int height() const { return picture->Height(); }
};

// What a format can hold, as its flags report it.
struct FormatAbilities {
    bool grey = false;
    bool alpha = false;
    bool severalImages = false;
    bool palette = false;  // reduces images to a palette through the quantizers
};
FormatAbilities AbilitiesOf(const PluginLibrary& format);

// What saving a document in a format would leave out.
struct SaveLosses {
    bool alpha = false;
    int images = 0;  // images past the first that the format cannot hold

    bool any() const { return alpha || images > 0; }
};

// A document operation that failed: the file, what failed, and the format
// plug-in's last message when it left one.
class DocumentFailure : public std::runtime_error {
  public:
    DocumentFailure(std::string file, std::string action, std::string pluginMessage);

    const std::string& file() const { return file_; }
    const std::string& action() const { return action_; }
    const std::string& pluginMessage() const { return pluginMessage_; }

  private:
    std::string file_;
    std::string action_;
    std::string pluginMessage_;
};

enum class Outcome { Done, Cancelled };

// Whether a save asks the format's save options, or may take the answers
// that the format remembers from this document's last save (a plain Save
// after a first one; Save As always asks).
enum class SaveOptions { Ask, Remembered };

// The format plug-in whose identification accepts the file, or null; then
// `refusal`, when given, receives the words of the first format that said
// why it refused the file (a pipe or a folder is no image file to any of
// them), or stays empty.
PluginLibrary* IdentifyFormat(const Host& host, const std::string& path, std::string* refusal = nullptr);

class Document {
  public:
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    // Reads a file through a format.  Null when the plug-in's load was
    // cancelled; throws DocumentFailure when it failed.
    static std::unique_ptr<Document> Load(PluginLibrary& format, const std::string& path);
    // A new document through the format's new-document dialog.  Null when
    // the dialog was cancelled; throws DocumentFailure when it failed.
    static std::unique_ptr<Document> CreateNew(PluginLibrary& format, HWND parent);

    // Writes the document through a format: the kept document when the
    // format is the one it came from, a new document of that format else.
    // The images go in first, then the format asks its save options and
    // writes.  Cancelled or failed (DocumentFailure), the document stays as
    // it was; done, it belongs to that format and file and is unmodified.
    Outcome Save(PluginLibrary& format, const std::string& path, HWND parent,
                 SaveOptions options = SaveOptions::Ask);
    SaveLosses LossesSavingAs(const PluginLibrary& format) const;

    // The format's image-properties dialog; Done when the user accepted it,
    // which may have changed what the format will write.
    Outcome EditImageProperties(HWND parent, int index);

    PluginLibrary& format() const { return kept_->format(); }
    // The handle of the kept document inside the format plug-in.
    int formatHandle() const { return kept_->handle(); }
    // Empty for a document that was never saved.
    const std::string& path() const { return path_; }
    bool modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    const std::vector<DocumentImage>& images() const { return images_; }
    int imageCount() const { return static_cast<int>(images_.size()); }
    DocumentImage& image(int index) { return images_.at(static_cast<std::size_t>(index)); }

  private:
    explicit Document(std::unique_ptr<FormatDocument> kept);
    // Takes every image out of the kept document; throws on failure.
    void ReadImages(const std::string& file);
    void PutImages(FormatDocument& target, const std::string& file) const;
    // Whether a save may take the answers that the format remembers instead
    // of asking again: the format keeps one set for all its documents, so
    // only when the last answers it was given were this document's.
    bool MayRepeatSaveOptions(const PluginLibrary& format, const std::string& path) const;

    std::unique_ptr<FormatDocument> kept_;
    std::vector<DocumentImage> images_;
    std::string path_;
    bool modified_ = false;
};

}  // namespace qorv::host
