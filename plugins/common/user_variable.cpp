#include "plugins/common/user_variable.h"

#include "platform/numbers.h"

#include <exprlang/environment.h>

#include <strings.h>
#include <cmath>
#include <cstring>

namespace qorv {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

bool IsNamed(const std::string& text, const char* name) {
    return strcasecmp(text.c_str(), name) == 0;
}

}  // namespace

void UserVariable::Reset() {
    used = false;
    name.clear();
    minimum = 0.0;
    maximum = 0.0;
    value = 0.0;
}

double UserVariable::ParseNumber(const std::string& text) {
    if (IsNamed(text, "PI")) return kPi;
    if (IsNamed(text, "-PI")) return -kPi;
    if (IsNamed(text, "E")) return kE;
    if (IsNamed(text, "-E")) return -kE;
    return qorv::ParseNumber(text);
}

void ResetVariables(UserVariables& variables) {
    for (UserVariable& variable : variables)
        variable.Reset();
}

void DeclareVariables(const UserVariables& variables, ExprEnvironment& environment) {
    for (const UserVariable& variable : variables) {
        if (variable.used) environment.SetVariableByName(variable.name.c_str(), variable.value);
    }
}

void DeclareVariablesAtMidpoint(UserVariables& variables, ExprEnvironment& environment) {
    for (UserVariable& variable : variables) {
        if (variable.used) variable.value = (variable.minimum + variable.maximum) * 0.5;
    }
    DeclareVariables(variables, environment);
}

int FirstUnnamedVariable(const UserVariables& variables) {
    for (int index = 0; index < kUserVariableCount; ++index) {
        if (variables[index].used && variables[index].name.empty()) return index;
    }
    return -1;
}

double SliderValue(const UserVariable& variable, int position) {
    const double low = variable.minimum;
    const double high = variable.maximum;
    const double step = std::fabs(high - low) * position / kSliderDivisions;
    return low < high ? low + step : low - step;
}

double ClampToRange(const UserVariable& variable, double value) {
    const double lower = std::fmin(variable.minimum, variable.maximum);
    const double upper = std::fmax(variable.minimum, variable.maximum);
    if (std::isnan(value)) return lower;
    return value < lower ? lower : (value > upper ? upper : value);
}

int SliderPosition(const UserVariable& variable, double value) {
    const double low = variable.minimum;
    const double high = variable.maximum;
    const double width = std::fabs(high - low);
    // A range of no width has one position; dividing by its width would not.
    if (!(width > 0.0)) return 0;
    const double distance = low < high ? value - low : low - value;
    const double position = std::trunc(distance / width * kSliderDivisions);
    if (!(position >= 0.0)) return 0;
    return position > kSliderDivisions ? static_cast<int>(kSliderDivisions) : static_cast<int>(position);
}

}  // namespace qorv
