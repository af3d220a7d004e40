// Kernel definition files: folder/name.krn, XML declared ISO-8859-1.  The
// writer builds the whole document from a copy in storage form; the reader
// walks a fixed order of elements through a state machine.
#include "framework/core/file_utilities.h"
#include "plugins/common/definition_xml.h"
#include "plugins/convolve/kernel_definition.h"

#include <string>

namespace qorv {
namespace {

constexpr const char* kRootElement = "qorv_convolve-kern-proc-function";
constexpr unsigned kFileVersion = 1;

void AppendProgramElement(std::string& document, const char* indent, const char* element,
                          const std::string& text) {
    document += indent;
    document += '<';
    document += element;
    document += ">\n";
    AppendProgramBlock(document, text);
    document += indent;
    document += "</";
    document += element;
    document += ">\n";
}

std::string Document(const KernelDefinition& kernel) {
    std::string document;
    document += "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
    document += "<" + std::string(kRootElement) + " version=\"1\">\n";
    document += "  <variables>\n";
    AppendVariableLines(document, kernel.variables);
    document += "  </variables>\n";
    document += "  <parameters is-computed-mask=\"" + std::to_string(kernel.isComputedMask ? 1 : 0) +
                "\" computed-normalization=\"" +
                std::to_string(kernel.isComputedMask ? kernel.computedNormalization : 0) + "\" />\n";
    AppendProgramElement(document, "  ", "per-image-function", kernel.perImageText);
    AppendProgramElement(document, "  ", "computed-mask-function", kernel.computedMaskText);
    AppendProgramElement(document, "  ", "per-row-function", kernel.perRowText);
    AppendProgramElement(document, "  ", "per-pixel-function", kernel.perPixelText);
    document += "  <masks>\n";
    for (const KernelMask& mask : kernel.masks) {
        const int size = mask.Size();
        document += "    <mask size=\"" + std::to_string(size) + "\" cell-op-flag=\"" +
                    std::to_string(mask.cellOp) + "\">\n";
        document += "      <mask-constants>\n";
        for (int row = 0; row < size; ++row) {
            for (int column = 0; column < size; ++column)
                document +=
                    "        <mask-constant val=\"" + FormatFixed(mask.Weight(row, column)) + "\" />\n";
        }
        document += "      </mask-constants>\n";
        AppendProgramElement(document, "      ", "cell-function", mask.cellText);
        AppendProgramElement(document, "      ", "reduce-function", mask.reduceText);
        AppendProgramElement(document, "      ", "mask-function", mask.biasText);
        document += "    </mask>\n";
    }
    document += "  </masks>\n";
    AppendProgramElement(document, "  ", "combine-function", kernel.combineText);
    document += "</" + std::string(kRootElement) + ">\n";
    return document;
}

// The reader's states, in the order of the elements.
enum LoadState : int {
    kBeforeRoot = 0,
    kInRoot,
    kInVariables,
    kAfterVariables,
    kAfterParameters,
    kInPerImage,
    kInComputedMask,
    kInPerRow,
    kInPerPixel,
    kUnused9,
    kInMasks,
    kInMask,
    kInMaskConstants,
    kAfterMaskConstants,
    kInCell,
    kInReduce,
    kInBias,
    kAfterMasks,
    kInCombine,
    kComplete
};

class KernelReader : public DefinitionReader {
  public:
    explicit KernelReader(KernelDefinition& kernel) : kernel_(kernel) {}

    bool Complete() const { return state_ == kComplete; }

    void OnStartElement(const char* name, const char** attributes) override {
        if (SameName(name, kRootElement)) {
            if (state_ != kBeforeRoot) return;
            unsigned version = 0;
            ForEachAttribute(attributes, "version",
                             [&](const char* value) { version = ReadUnsigned(value); });
            if (version == kFileVersion) state_ = kInRoot;
        } else if (SameName(name, "variables")) {
            if (state_ != kInRoot) return;
            BeginVariables(kernel_.variables, counter_);
            state_ = kInVariables;
        } else if (SameName(name, "variable")) {
            if (state_ == kInVariables) ReadVariableElement(kernel_.variables, counter_, attributes);
        } else if (SameName(name, "parameters")) {
            if (state_ != kAfterVariables) return;
            ForEachAttribute(attributes, "is-computed-mask",
                             [&](const char* value) { kernel_.isComputedMask = ReadInteger(value) > 0; });
            ForEachAttribute(attributes, "computed-normalization",
                             [&](const char* value) { kernel_.computedNormalization = ReadInteger(value); });
            state_ = kAfterParameters;
        } else if (SameName(name, "per-image-function")) {
            Advance(kAfterParameters, kInPerImage);
        } else if (SameName(name, "computed-mask-function")) {
            Advance(kInPerImage, kInComputedMask);
        } else if (SameName(name, "per-row-function")) {
            Advance(kInComputedMask, kInPerRow);
        } else if (SameName(name, "per-pixel-function")) {
            Advance(kInPerRow, kInPerPixel);
        } else if (SameName(name, "masks")) {
            if (state_ != kInPerPixel) return;
            kernel_.masks.clear();
            state_ = kInMasks;
        } else if (SameName(name, "mask")) {
            if (state_ != kInMasks) return;
            StartMask(attributes);
            state_ = kInMask;
        } else if (SameName(name, "mask-constants")) {
            if (state_ != kInMask) return;
            constant_ = 0;
            state_ = kInMaskConstants;
        } else if (SameName(name, "mask-constant")) {
            ReadConstant(attributes);
        } else if (SameName(name, "cell-function")) {
            Advance(kAfterMaskConstants, kInCell);
        } else if (SameName(name, "reduce-function")) {
            Advance(kInCell, kInReduce);
        } else if (SameName(name, "mask-function")) {
            Advance(kInReduce, kInBias);
        } else if (SameName(name, "combine-function")) {
            Advance(kAfterMasks, kInCombine);
        }
    }

    void OnEndElement(const char* name) override {
        if (SameName(name, "variables")) {
            if (state_ != kInVariables) return;
            counter_ = 0;
            state_ = kAfterVariables;
        } else if (SameName(name, "mask-constants")) {
            Advance(kInMaskConstants, kAfterMaskConstants);
        } else if (SameName(name, "mask")) {
            Advance(kInBias, kInMasks);
        } else if (SameName(name, "masks")) {
            Advance(kInMasks, kAfterMasks);
        } else if (SameName(name, kRootElement)) {
            Advance(kInCombine, kComplete);
        }
    }

    void OnCharacterData(std::string_view text) override {
        if (std::string* target = TextOfState()) target->append(text);
    }

  private:
    void Advance(int from, int to) {
        if (state_ == from) state_ = to;
    }

    void StartMask(const char** attributes) {
        // More masks than the editor can make would each take their weights
        // and programs before the end of the file is seen.
        if (kernel_.masks.size() >= static_cast<std::size_t>(kMaxMaskCount)) {
            Refuse("The kernel has more than " + std::to_string(kMaxMaskCount) + " masks");
            return;
        }
        KernelMask& mask = kernel_.masks.emplace_back();
        const std::string number = std::to_string(kernel_.masks.size());
        int size = 0;
        ForEachAttribute(attributes, "size", [&](const char* value) { size = ReadInteger(value); });
        ForEachAttribute(attributes, "cell-op-flag",
                         [&](const char* value) { mask.cellOp = ReadInteger(value); });
        // Sizes and operations outside the kernel's rules would reach past
        // the engine's buffers or run nothing; such a file is refused.
        if (size < 1 || size > kMaxMaskSize || size % 2 == 0) {
            Refuse("Mask #" + number + " has the size " + std::to_string(size) +
                   ", which is not an odd number from 1 to 99");
        } else {
            mask.Resize(size);
        }
        if (mask.cellOp < 0 || mask.cellOp >= kCellOpCount)
            Refuse("Mask #" + number + " has the unknown cell operation " + std::to_string(mask.cellOp));
    }

    void ReadConstant(const char** attributes) {
        if (state_ == kInMaskConstants && !kernel_.masks.empty()) {
            KernelMask& mask = kernel_.masks.back();
            const int size = mask.Size();
            if (size != 0 && constant_ < size * size) {
                ForEachAttribute(attributes, "val", [&](const char* value) {
                    mask.SetWeight(constant_ / size, constant_ % size, ReadDouble(value));
                });
            }
        }
        ++constant_;
    }

    std::string* TextOfState() {
        switch (state_) {
            case kInPerImage:
                return &kernel_.perImageText;
            case kInComputedMask:
                return &kernel_.computedMaskText;
            case kInPerRow:
                return &kernel_.perRowText;
            case kInPerPixel:
                return &kernel_.perPixelText;
            case kInCell:
                return kernel_.masks.empty() ? nullptr : &kernel_.masks.back().cellText;
            case kInReduce:
                return kernel_.masks.empty() ? nullptr : &kernel_.masks.back().reduceText;
            case kInBias:
                return kernel_.masks.empty() ? nullptr : &kernel_.masks.back().biasText;
            case kInCombine:
                return &kernel_.combineText;
            default:
                return nullptr;
        }
    }

    KernelDefinition& kernel_;
    int state_ = kBeforeRoot;
    int counter_ = 0;
    int constant_ = 0;
};

}  // namespace

bool KernelDefinition::Save(const std::string& folder, const std::string& saveName) {
    KernelDefinition copy(*this);
    copy.TextsToFile();
    bool opened = false;
    const bool saved = SaveDefinitionDocument(vtsys::DefinitionPath(folder, saveName, kKernelExtension),
                                              Document(copy), &opened);
    if (opened) name = saveName;
    return saved;
}

bool KernelDefinition::Load(const std::string& folder, const std::string& loadName, std::string& errorText) {
    const std::string path = vtsys::DefinitionPath(folder, loadName, kKernelExtension);
    KernelReader reader(*this);
    const ParseOutcome outcome = ParseDefinitionFile(path, reader, errorText);
    if (outcome == ParseOutcome::OpenFailed) {
        errorText = "Unable to open " + path;
        return false;
    }
    bool loaded = outcome != ParseOutcome::Refused && reader.Complete();
    if (loaded && masks.empty()) {
        errorText = "The kernel file holds no mask";
        loaded = false;
    }
    if (!loaded) {
        Reset(kNewKernelName);
        return false;
    }
    name = loadName;
    TextsFromFile();
    return true;
}

namespace {

template <class Convert>
void ConvertTexts(KernelDefinition& kernel, Convert convert) {
    for (std::string* text : {&kernel.perImageText, &kernel.computedMaskText, &kernel.perRowText,
                              &kernel.perPixelText, &kernel.combineText})
        *text = convert(*text);
    for (KernelMask& mask : kernel.masks) {
        for (std::string* text : {&mask.cellText, &mask.reduceText, &mask.biasText})
            *text = convert(*text);
    }
}

}  // namespace

void KernelDefinition::TextsToFile() {
    ConvertTexts(*this, vtsys::TextForStorage);
}
void KernelDefinition::TextsFromFile() {
    ConvertTexts(*this, vtsys::TextForDisplay);
}

}  // namespace qorv
