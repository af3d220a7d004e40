// The stack machine that runs a compiled program and gives the value it leaves
// on top.  Natives reach the running program through `owner`.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exprlang/instruction.h"

class ExprFunction;

namespace exprlang {

// How long one run of a program may take before it is abandoned as one that
// does not end.  A preview, a curve drawing or a load waits for the shorter
// time; an Apply gives every evaluation the longer one.  All the bounds lie
// well above the runs of real programs: see the language documentation.
inline constexpr std::chrono::milliseconds kPreviewTimeLimit{1000};
inline constexpr std::chrono::milliseconds kApplyTimeLimit{4000};
// A program that may walk a whole image (a pixel map's pre-image and
// per-image programs) gets this much more for each pixel of the image, in a
// preview and an Apply alike: three times what a loop that reads every pixel
// with `pixel` takes.
inline constexpr std::chrono::nanoseconds kWholeImageTimePerPixel{270};

// The time of a program that may walk an image of the given pixel count:
// the fixed time and the allowance for the pixels, rounded to whole seconds.
inline std::chrono::milliseconds WholeImageTimeLimit(std::chrono::milliseconds fixed, std::uint64_t pixels) {
    const auto allowance = kWholeImageTimePerPixel * static_cast<std::int64_t>(pixels);
    return fixed + std::chrono::round<std::chrono::seconds>(allowance);
}

// The words for a run abandoned at its time limit, the limit in seconds.
std::string TimeLimitMessage(double seconds);

}  // namespace exprlang

// The form in which the machine runs an instruction list, built once per
// compile; it gives the same results, bit for bit, as the instructions it
// comes from.  A program whose stack depth before every instruction is the
// same on every path runs in the register form: each stack position is a
// fixed cell, so pushes vanish and every operation reads its arguments
// straight from a constant, a variable or a cell.  Any other program (a loop
// that leaves values on the stack, say) runs in the stack form: labels
// dropped, jumps retargeted, and the common arithmetic done in place, alone
// or together with the constant or variable pushed just before it.
class ExprCode {
  public:
    ExprCode() = default;
    // Register steps point into the code's own cells, which a copy would not
    // carry along; moving keeps them where they are.
    ExprCode(const ExprCode&) = delete;
    ExprCode& operator=(const ExprCode&) = delete;
    ExprCode(ExprCode&&) = default;
    ExprCode& operator=(ExprCode&&) = default;

    void Build(const std::vector<ExprInstruction>& instructions);

    enum class Op : std::uint8_t;
    struct Step {
        Op op;
        std::int32_t integer;  // argument count of a call, offset of a jump
        double constant;
        ExprVariable* variable;
        ExprNative* native;
    };
    const std::vector<Step>& Steps() const { return steps_; }
    // How many values the steps from the given one on can take from the
    // stack at most, the read of the result included; kUnbounded when a loop
    // of them may take ever more, or when they may take more than the stack
    // holds.  Values below those are never read again.  Worked out for all
    // steps at the first call after a build: only a run that fills its stack
    // asks, so most programs never pay for it.
    std::int32_t Reach(std::size_t step) const;
    bool ReachKnown() const { return reach_.size() == steps_.size(); }
    static constexpr std::int32_t kUnbounded = -1;
    // The reach of the end, where the value on top is read.
    static constexpr std::int32_t kEndReach = 1;

    enum class RegisterOp : std::uint8_t;
    struct RegisterStep {
        RegisterOp op{};
        std::int32_t integer = 0;       // argument count of a call, offset of a jump
        double* target = nullptr;       // where the value goes
        const double* first = nullptr;  // the arguments, in source order
        const double* second = nullptr;
        const double* third = nullptr;
        ExprVariable* variable = nullptr;  // of the array operations
        ExprNative* native = nullptr;
    };
    bool InRegisters() const { return inRegisters_; }
    // Their last step is the end, which gives the program's value.
    const std::vector<RegisterStep>& RegisterSteps() const { return registerSteps_; }

  private:
    bool BuildRegisterForm(const std::vector<ExprInstruction>& instructions);
    void BuildStackForm(const std::vector<ExprInstruction>& instructions);
    void ComputeReach() const;

    bool inRegisters_ = false;
    std::vector<Step> steps_;
    mutable std::vector<std::int32_t> reach_;  // of each stack step; empty until asked
    std::vector<RegisterStep> registerSteps_;
    std::unique_ptr<double[]> cells_;  // a zero, the constants, then one cell per stack position
};

class ExprMachine {
  public:
    // The register form keeps its values in the code's cells, so a code runs
    // on one machine at a time.
    double Run(ExprFunction* program, ExprCode& code);
    // Builds the code into the machine's own and runs it.
    double Run(ExprFunction* program, const std::vector<ExprInstruction>& instructions);

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    void SetFailure(const std::string& message);

    // A run is abandoned, giving 0.0 and setting the failed flag, when it
    // keeps more values on the stack than this (values that no later step can
    // read are not kept), when it sizes an array beyond kMaxArraySize or to a
    // negative size, when the arrays of its environment would hold more than
    // kMaxArrayElements together, or when it runs for longer than its time
    // limit.
    static constexpr std::size_t kMaxStackValues = std::size_t{1} << 25;
    static constexpr std::int32_t kMaxArraySize = std::int32_t{1} << 26;
    static constexpr std::size_t kMaxArrayElements = std::size_t{1} << 27;
    void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    std::chrono::milliseconds TimeLimit() const { return timeLimit_; }

    ExprFunction* owner = nullptr;

  private:
    double RunStack(const ExprCode& code);
    double RunRegisters(const ExprCode& code);

    static constexpr std::size_t kSpareSlots = 1;
    // The clock is read once about this much work has been done since the
    // last reading: a step of a loop counts one, an element that dim fills
    // or frees one, a counted call its arguments and kCallWork.
    static constexpr std::int64_t kWorkPerCheck = std::int64_t{1} << 14;
    static constexpr std::int64_t kCallWork = 64;
    bool Grow();
    // Room for one more value when the stack is full at the given step of
    // the stack form; the depth after it, or kNoRoom past the limit or the
    // time limit.
    static constexpr std::size_t kNoRoom = 0;
    std::size_t MakeRoom(const ExprCode& code, const ExprCode::Step* step, std::size_t depth);
    bool PadArguments(std::size_t depth, std::size_t count);
    // Counts work towards the next reading of the clock; false, the run
    // abandoned, when a reading finds it over its time limit.
    bool Work(std::int64_t amount) { return (work_ -= amount) > 0 || MayGoOn(); }
    // Reads the clock; false when the run is over its time limit.
    bool MayGoOn();
    // False, the run abandoned, when the array cannot be sized so.
    bool ResizeArray(ExprVariable& variable, double sizeValue, double fill);

    bool failed_ = false;
    std::string error_;
    std::chrono::milliseconds timeLimit_ = exprlang::kApplyTimeLimit;
    // Work left before the clock is read again.  It carries over from run to
    // run: a run starts its clock at its first reading, which comes before
    // anything that takes long (a large dim, a call with many arguments) and
    // otherwise after at most kWorkPerCheck of work, so runs with little or
    // no looping never read it.
    std::int64_t work_ = kWorkPerCheck;
    bool clockStarted_ = false;
    std::chrono::steady_clock::time_point started_;
    std::vector<double> stack_;
    ExprCode scratch_;  // kept from run to run; grows, never shrinks
};
