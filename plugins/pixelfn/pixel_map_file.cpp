// The pixel-map definition file: folder/name.pmf, an XML document with the
// used variables and the six program texts in kind order.
#include "framework/core/file_utilities.h"
#include "plugins/common/definition_xml.h"
#include "plugins/pixelfn/compiled_pixel_map.h"

namespace qorv::pixelfn {
namespace {

constexpr const char* kExtension = "pmf";
constexpr const char* kRootElement = "qorv_pixelfn-pix-map-function";
constexpr unsigned kFileVersion = 1;

std::string BuildDocument(const PixelMapFunction& function) {
    std::string document = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
    document += "<" + std::string(kRootElement) + " version=\"1\">\n";
    document += "  <variables>\n";
    AppendVariableLines(document, function.variables);
    document += "  </variables>\n";
    for (int kind = 0; kind < kPassCount; ++kind) {
        document += std::string("  <") + PassElementName(kind) + ">\n";
        AppendProgramBlock(document, function.Source(kind));
        document += std::string("  </") + PassElementName(kind) + ">\n";
    }
    document += "</" + std::string(kRootElement) + ">\n";
    return document;
}

// The reader walks the elements in their written order; anything out of
// that order is not recognised.
class PixelMapReader : public DefinitionReader {
  public:
    // States of the walk.
    enum State : int { kStart, kInRoot, kInVariables, kAfterVariables, kInPrograms, kDone };

    explicit PixelMapReader(PixelMapFunction& function) : function_(function) {}

    void OnStartElement(const char* name, const char** attributes) override {
        if (state_ == kStart && SameName(name, kRootElement)) {
            unsigned version = 0;
            ForEachAttribute(attributes, "version",
                             [&](const char* value) { version = ReadUnsigned(value); });
            if (version == kFileVersion) state_ = kInRoot;
        } else if (state_ == kInRoot && SameName(name, "variables")) {
            state_ = kInVariables;
            BeginVariables(function_.variables, counter_);
        } else if (state_ == kInVariables && SameName(name, "variable")) {
            ReadVariableElement(function_.variables, counter_, attributes);
        } else if (kind_ < kPassCount && SameName(name, PassElementName(kind_)) &&
                   ((kind_ == 0 && state_ == kAfterVariables) || (kind_ > 0 && state_ == kInPrograms))) {
            function_.Source(kind_).clear();
            state_ = kInPrograms;
        }
    }

    void OnEndElement(const char* name) override {
        if (state_ == kInVariables && SameName(name, "variables")) {
            state_ = kAfterVariables;
        } else if (state_ == kInPrograms && kind_ < kPassCount && SameName(name, PassElementName(kind_))) {
            ++kind_;
        } else if (state_ == kInPrograms && SameName(name, kRootElement)) {
            state_ = kDone;
        }
    }

    void OnCharacterData(std::string_view text) override {
        if (state_ == kInPrograms && kind_ < kPassCount) function_.Source(kind_).append(text);
    }

    bool Complete() const { return state_ == kDone; }

  private:
    PixelMapFunction& function_;
    State state_ = kStart;
    int counter_ = 0;
    int kind_ = 0;
};

}  // namespace

bool CompiledPixelMap::SaveFile(const std::string& folder, const std::string& name) {
    PixelMapFunction stored = function;
    stored.ToStorageText();
    // The mapping takes the name once the file could be opened, also when
    // the write then fails.
    bool opened = false;
    const bool saved = SaveDefinitionDocument(vtsys::DefinitionPath(folder, name, kExtension),
                                              BuildDocument(stored), &opened);
    if (opened) function.name = name;
    return saved;
}

bool CompiledPixelMap::LoadFile(const std::string& folder, const std::string& name, std::string& errorText) {
    const std::string path = vtsys::DefinitionPath(folder, name, kExtension);
    PixelMapReader reader(function);
    const ParseOutcome outcome = ParseDefinitionFile(path, reader, errorText);
    if (outcome == ParseOutcome::OpenFailed) {
        errorText = "Unable to open: " + path;
        return false;
    }
    if (!reader.Complete()) {
        ResetToNew();
        return false;
    }
    function.name = name;
    function.ToDisplayText();
    return true;
}

}  // namespace qorv::pixelfn
