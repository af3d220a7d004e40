// The time that one job a person waits for (a preview, the drawing of a
// curve, a load, an editor's OK) gives all the runs of its programs
// together, however many runs it takes: each run may loop only for what the
// job has left, and once that is spent no further run starts.  A program
// that may walk the whole image gets its allowance for the pixels on top,
// for its own run; what it leaves of the allowance no other run takes.
#pragma once

#include <exprlang/program.h>

#include <chrono>
#include <string>

namespace qorv {

class JobTimeBudget {
  public:
    using Clock = std::chrono::steady_clock;

    // The job starts now.
    explicit JobTimeBudget(std::chrono::milliseconds total);

    // Runs the program once with the time the job has left, and allowance
    // more.  False when nothing was left to start it with, or when the run
    // was abandoned (the program's evaluation error is set then); Error()
    // says why.
    bool Run(ExprFunction& program, double& value, std::chrono::milliseconds allowance = {});

    // Why the job ended: the job's time, when that is what ran out, else
    // the language's words for the abandoned run.
    const std::string& Error() const { return error_; }

  private:
    std::string TimeMessage() const;

    Clock::time_point deadline_;
    // The job's time with the allowances that whole-image runs took.
    Clock::duration granted_;
    std::string error_;
};

}  // namespace qorv
