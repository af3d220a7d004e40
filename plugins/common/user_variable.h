// The five user variables that every programmable definition (kernel, pixel
// map, tone curve) carries: named numbers that the programs read and that the
// user moves with a slider between a minimum and a maximum fixed in the
// definition.  Also the arithmetic of the slider rows, written once for the
// three processing dialogs.
#pragma once

#include <array>
#include <string>

class ExprEnvironment;

namespace qorv {

struct UserVariable {
    bool used = false;
    std::string name;  // compared case-insensitively by the language
    double minimum = 0.0;
    double maximum = 0.0;  // may lie below minimum: the slider then runs downwards
    double value = 0.0;

    void Reset();

    // The number of a "From:" or "To:" field: PI, -PI, E and -E (any case,
    // the whole text) name the constants; anything else reads as the C
    // library's string-to-double would, 0 when there is no number.
    static double ParseNumber(const std::string& text);
};

inline constexpr int kUserVariableCount = 5;
// Names longer than this cannot be typed into an editor row.
inline constexpr int kMaxVariableNameLength = 10;
using UserVariables = std::array<UserVariable, kUserVariableCount>;
// The resource ids of one kind of control in a dialog's five variable rows,
// A to E.
using VariableRowIdList = int[kUserVariableCount];

// The letter under which the user sees variable index (A to E).
inline char VariableLetter(int index) {
    return static_cast<char>('A' + index);
}

void ResetVariables(UserVariables& variables);

// Defines (creates or overwrites) each used variable, A to E, with its value.
void DeclareVariables(const UserVariables& variables, ExprEnvironment& environment);
// The same after putting each used variable's value at the middle of its range.
void DeclareVariablesAtMidpoint(UserVariables& variables, ExprEnvironment& environment);

// The first used variable without a name, or -1: what an editor's OK checks.
int FirstUnnamedVariable(const UserVariables& variables);

// Slider rows: positions 0 to kSliderMaximum; the end gives 100/101 of the
// range, never all of it.
inline constexpr int kSliderMaximum = 100;
inline constexpr int kSliderMiddle = 50;
inline constexpr double kSliderDivisions = 101.0;

// The value at a slider position, from minimum towards maximum.
double SliderValue(const UserVariable& variable, int position);
// A typed value kept inside the range.
double ClampToRange(const UserVariable& variable, double value);
// The slider position of a value inside the range (it may be 101, past the
// slider's end); 0 for a range of no width.
int SliderPosition(const UserVariable& variable, double value);

}  // namespace qorv
