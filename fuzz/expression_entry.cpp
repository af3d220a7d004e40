// The expression language from program text to value, as a plug-in runs a
// program the user typed.
#include "fuzz_entries_impl.h"

#include <exprlang/program.h>

#include <algorithm>

namespace qorv::fuzz {

namespace {

constexpr long kRunDimLimit = 2;

}  // namespace

bool SureToEnd(const ExprFunction& program) {
    const std::vector<ExprInstruction>& steps = program.Instructions();
    const bool backward = std::any_of(steps.begin(), steps.end(), [](const ExprInstruction& step) {
        return (step.operation == ExprOperation::Jump || step.operation == ExprOperation::JumpIfZero) &&
               step.integer <= 0;
    });
    const long dims = std::count_if(steps.begin(), steps.end(), [](const ExprInstruction& step) {
        return step.operation == ExprOperation::Dim;
    });
    return !backward && dims <= kRunDimLimit;
}

bool RunExpression(FuzzInput input) {
    const std::string text(input.begin(), input.end());
    ExprFunction program(text.c_str());
    if (!program.Compile()) return false;
    if (!SureToEnd(program)) return true;
    // Twice: the second run reuses what the first left in the machine.
    program.Evaluate();
    program.Evaluate();
    return !program.HasEvaluationError();
}

}  // namespace qorv::fuzz
