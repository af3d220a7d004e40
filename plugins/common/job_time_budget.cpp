#include "plugins/common/job_time_budget.h"

#include <algorithm>

namespace qorv {

JobTimeBudget::JobTimeBudget(std::chrono::milliseconds total)
    : deadline_(Clock::now() + total), granted_(total) {}

bool JobTimeBudget::Run(ExprFunction& program, double& value, std::chrono::milliseconds allowance) {
    const Clock::time_point start = Clock::now();
    if (start >= deadline_) {
        error_ = TimeMessage();
        return false;
    }
    // Rounded up: the job, not the rounding, decides when the time is out.
    program.SetTimeLimit(std::chrono::ceil<std::chrono::milliseconds>(deadline_ - start) + allowance);
    value = program.Evaluate();
    if (allowance.count() > 0) {
        const Clock::duration taken = std::min<Clock::duration>(Clock::now() - start, allowance);
        deadline_ += taken;
        granted_ += taken;
    }
    if (!program.HasEvaluationError()) return true;
    // A run stopped by its limit ends at or after the deadline; one
    // stopped before it was stopped for another reason (the stack, an
    // array), which the language names.
    error_ = Clock::now() >= deadline_ ? TimeMessage() : program.EvaluationError();
    return false;
}

// The language's words for a run out of time, with the job's time in whole
// seconds (the time the job had is at least that).
std::string JobTimeBudget::TimeMessage() const {
    const double seconds = std::chrono::duration<double>(granted_).count();
    const double shown = seconds >= 1.0 ? static_cast<double>(static_cast<long long>(seconds)) : seconds;
    return exprlang::TimeLimitMessage(shown);
}

}  // namespace qorv
