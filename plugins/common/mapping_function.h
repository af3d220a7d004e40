// MappingFunction: what the two mapping definitions, the pixel map and the
// tone curve, have in common: a name, the first program text, the tone
// curve's policy for values outside [0,1], the five user variables and the
// tone curve's point count.
#pragma once

#include "plugins/common/user_variable.h"

#include <cstdint>
#include <string>

class ExprFunction;

namespace qorv {

class MappingFunction {
  public:
    MappingFunction() = default;
    MappingFunction(const MappingFunction&) = default;
    MappingFunction& operator=(const MappingFunction&) = default;
    virtual ~MappingFunction() = default;

    // The display name: the file title, or the plug-in's name of a new one.
    std::string name;
    // The pre-image program of a pixel map, f(Val) of a tone curve.
    std::string text;
    // Tone curve: scale every function value by their minimum and maximum
    // (true) or clip each one (false).  A pixel map carries it unused.
    bool scaleOutOfRange = true;
    UserVariables variables;
    // The tone curve's number of points; 0 in a pixel map.
    std::uint32_t pointCount = 0;

    // Names the definition and empties it: no text, the scale policy, all
    // variables unused, no points.
    virtual void Reset(const std::string& newName);
    // Line ends for an edit control (CR LF) and for a file (LF), both trimmed.
    virtual void ToDisplayText();
    virtual void ToStorageText();

    // Sets each used variable in the program's environment to its value.
    void DeclareVariables(ExprFunction& program) const;
    // The same after moving each used variable to the middle of its range,
    // as every compile of a definition does.
    void DeclareVariablesAtMidpoint(ExprFunction& program);
};

}  // namespace qorv
