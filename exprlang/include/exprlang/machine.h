// The stack machine that runs a compiled program and gives the value it leaves
// on top.  Natives reach the running program through `owner`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exprlang/instruction.h"

class ExprFunction;

// The form in which the machine runs an instruction list: labels dropped,
// jumps retargeted, and the common arithmetic done in place, alone or
// together with the constant or variable pushed just before it.  It gives the
// same results, bit for bit, as the instructions it comes from.
class ExprCode {
  public:
    void Build(const std::vector<ExprInstruction>& instructions);
    bool Empty() const { return steps_.empty(); }

    enum class Op : std::uint8_t;
    struct Step {
        Op op;
        std::int32_t integer;  // argument count of a call, offset of a jump
        double constant;
        ExprVariable* variable;
        ExprNative* native;
    };
    const std::vector<Step>& Steps() const { return steps_; }

  private:
    std::vector<Step> steps_;
};

class ExprMachine {
  public:
    double Run(ExprFunction* program, const ExprCode& code);
    // Builds the code into the machine's own and runs it.
    double Run(ExprFunction* program, const std::vector<ExprInstruction>& instructions);

    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }
    void SetFailure(const std::string& message);

    // A run that leaves more values than this on the stack is abandoned: it
    // gives 0.0 and sets the failed flag.
    static constexpr std::size_t kMaxStackValues = std::size_t{1} << 25;
    // dim to a size above this leaves the array as it is.
    static constexpr std::int32_t kMaxArraySize = std::int32_t{1} << 26;

    ExprFunction* owner = nullptr;

  private:
    static constexpr std::size_t kSpareSlots = 1;
    bool Grow();
    bool PadArguments(std::size_t depth, std::size_t count);

    bool failed_ = false;
    std::string error_;
    std::vector<double> stack_;
    ExprCode scratch_;  // kept from run to run; grows, never shrinks
};
