#include "plugins/common/mapping_function.h"

#include "framework/core/file_utilities.h"

#include <exprlang/program.h>

namespace qorv {

void MappingFunction::Reset(const std::string& newName) {
    name = newName;
    text.clear();
    scaleOutOfRange = true;
    ResetVariables(variables);
    pointCount = 0;
}

void MappingFunction::ToDisplayText() {
    text = vtsys::TextForDisplay(text);
}

void MappingFunction::ToStorageText() {
    text = vtsys::TextForStorage(text);
}

void MappingFunction::DeclareVariables(ExprFunction& program) const {
    qorv::DeclareVariables(variables, *program.GetEnvironment());
}

void MappingFunction::DeclareVariablesAtMidpoint(ExprFunction& program) {
    qorv::DeclareVariablesAtMidpoint(variables, *program.GetEnvironment());
}

}  // namespace qorv
