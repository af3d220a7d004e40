// The tone-curve definition file: folder/name.hmf, an XML document with the
// function, its variables and policy, and the curve's points.
#include "framework/core/file_utilities.h"
#include "plugins/common/definition_xml.h"
#include "plugins/tonecurve/tone_curve.h"

#include <string>

namespace qorv::tonecurve {
namespace {

constexpr const char* kExtension = "hmf";
constexpr const char* kRootElement = "qorv_tonecurve-hist-map-function";
constexpr unsigned kFileVersion = 1;

std::string BuildDocument(const MappingFunction& definition, const std::vector<CurvePoint>& points) {
    std::string document = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";
    document += "<" + std::string(kRootElement) + " version=\"1\">\n";
    document += "  <variables>\n";
    // Variables belong to the function: a curve edited by hand has none.
    if (!definition.text.empty()) AppendVariableLines(document, definition.variables);
    document += "  </variables>\n";
    document +=
        std::string("  <function clipOrScale=\"") + (definition.scaleOutOfRange ? "scale" : "clip") + "\">\n";
    AppendProgramBlock(document, definition.text);
    document += "  </function>\n";
    document += "  <points>\n";
    for (const CurvePoint& point : points)
        document += "    <point x=\"" + FormatFixed(point.x) + "\" y=\"" + FormatFixed(point.y) + "\" />\n";
    document += "  </points>\n";
    document += "</" + std::string(kRootElement) + ">\n";
    return document;
}

class ToneCurveReader : public DefinitionReader {
  public:
    enum State : int {
        kStart = 0,
        kInRoot = 1,
        kInVariables = 2,
        kAfterVariables = 3,
        kInFunction = 5,
        kAfterFunction = 6,
        kInPoints = 7,
        kAfterPoints = 8,
        kDone = 9,
    };

    explicit ToneCurveReader(ToneCurve& curve) : curve_(curve) {}

    void OnStartElement(const char* name, const char** attributes) override {
        if (state_ == kStart && SameName(name, kRootElement)) {
            curve_.points.clear();
            unsigned version = 0;
            ForEachAttribute(attributes, "version",
                             [&](const char* value) { version = ReadUnsigned(value); });
            if (version == kFileVersion) state_ = kInRoot;
        } else if (state_ == kInRoot && SameName(name, "variables")) {
            state_ = kInVariables;
            BeginVariables(curve_.variables, counter_);
        } else if (state_ == kInVariables && SameName(name, "variable")) {
            ReadVariableElement(curve_.variables, counter_, attributes);
        } else if (state_ == kAfterVariables && SameName(name, "function")) {
            ForEachAttribute(attributes, "clipOrScale",
                             [&](const char* value) { curve_.scaleOutOfRange = SameName(value, "scale"); });
            curve_.text.clear();
            state_ = kInFunction;
        } else if (state_ == kAfterFunction && SameName(name, "points")) {
            state_ = kInPoints;
        } else if (state_ == kInPoints && SameName(name, "point")) {
            ReadPoint(attributes);
        }
    }

    void OnEndElement(const char* name) override {
        if (state_ == kInVariables && SameName(name, "variables")) {
            state_ = kAfterVariables;
        } else if (state_ == kInFunction && SameName(name, "function")) {
            state_ = kAfterFunction;
        } else if (state_ == kInPoints && SameName(name, "points")) {
            curve_.pointCount = static_cast<std::uint32_t>(curve_.points.size());
            state_ = kAfterPoints;
        } else if (state_ == kAfterPoints && SameName(name, kRootElement)) {
            state_ = kDone;
        }
    }

    void OnCharacterData(std::string_view text) override {
        if (state_ == kInFunction) curve_.text.append(text);
    }

    bool Complete() const { return state_ == kDone; }

  private:
    // The points are taken as stored, in any order and range; a coordinate
    // that is missing reads as 0, as a number that is not there does.  No
    // more points than a function can be sampled at.
    void ReadPoint(const char** attributes) {
        if (curve_.points.size() >= kMaxPointCount) {
            Refuse("The curve has more than " + std::to_string(kMaxPointCount) + " points");
            return;
        }
        CurvePoint point{0.0, 0.0};
        ForEachAttribute(attributes, "x", [&](const char* value) { point.x = ReadDouble(value); });
        ForEachAttribute(attributes, "y", [&](const char* value) { point.y = ReadDouble(value); });
        curve_.points.push_back(point);
    }

    ToneCurve& curve_;
    State state_ = kStart;
    int counter_ = 0;
};

}  // namespace

bool ToneCurve::SaveFile(const std::string& folder, const std::string& name) {
    MappingFunction stored = *this;
    stored.ToStorageText();
    // The curve takes the name once the file could be opened, also when the
    // write then fails.
    bool opened = false;
    const bool saved = SaveDefinitionDocument(vtsys::DefinitionPath(folder, name, kExtension),
                                              BuildDocument(stored, points), &opened);
    if (opened) this->name = name;
    return saved;
}

bool ToneCurve::LoadFile(const std::string& folder, const std::string& name, std::string& errorText) {
    ToneCurveReader reader(*this);
    const ParseOutcome outcome =
        ParseDefinitionFile(vtsys::DefinitionPath(folder, name, kExtension), reader, errorText);
    if (outcome == ParseOutcome::OpenFailed) {
        errorText = "Unable to open '" + name + "'";
        return false;
    }
    bool loaded = outcome != ParseOutcome::Refused && reader.Complete();
    // Without a segment there is nothing to interpolate.
    if (loaded && points.size() < kMinPointCount) {
        errorText = "The curve has fewer than two points";
        loaded = false;
    }
    if (!loaded) {
        Reset();
        return false;
    }
    this->name = name;
    selection = 0;
    ToDisplayText();
    return true;
}

}  // namespace qorv::tonecurve
