// The tone-curve definition file: folder/name.hmf, an XML document with the
// function, its variables and policy, and the curve's points.
#include "framework/core/file_utilities.h"
#include "plugins/common/definition_xml.h"
#include "plugins/tonecurve/tone_curve.h"

#include <cmath>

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

// A coordinate as stored: it must be there, finite and inside [0,1].
bool ReadCoordinate(const char* text, double& value) {
    if (text == nullptr) return false;
    value = ReadDouble(text);
    return std::isfinite(value) && value >= 0.0 && value <= 1.0;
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
    // Why the points cannot make a curve; empty when they can.
    std::string PointFault() const {
        if (!pointFault_.empty()) return pointFault_;
        if (curve_.points.size() < kMinPointCount) return "The curve has fewer than two points";
        return {};
    }

  private:
    void ReadPoint(const char** attributes) {
        const char* xText = nullptr;
        const char* yText = nullptr;
        ForEachAttribute(attributes, "x", [&](const char* value) { xText = value; });
        ForEachAttribute(attributes, "y", [&](const char* value) { yText = value; });
        CurvePoint point{0.0, 0.0};
        const std::string number = std::to_string(curve_.points.size() + 1);
        if (pointFault_.empty()) {
            if (!ReadCoordinate(xText, point.x) || !ReadCoordinate(yText, point.y)) {
                pointFault_ = "Point " + number + " needs x and y between 0 and 1";
            } else if (!curve_.points.empty() && !(point.x > curve_.points.back().x)) {
                pointFault_ = "Point " + number + " is out of order";
            }
        }
        curve_.points.push_back(point);
    }

    ToneCurve& curve_;
    State state_ = kStart;
    int counter_ = 0;
    std::string pointFault_;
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
    if (ParseDefinitionFile(vtsys::DefinitionPath(folder, name, kExtension), reader, errorText) ==
        ParseOutcome::OpenFailed) {
        errorText = "Unable to open '" + name + "'";
        return false;
    }
    if (reader.Complete() && !reader.PointFault().empty()) errorText = reader.PointFault();
    if (!reader.Complete() || !reader.PointFault().empty()) {
        Reset();
        return false;
    }
    this->name = name;
    selection = 0;
    ToDisplayText();
    return true;
}

}  // namespace qorv::tonecurve
