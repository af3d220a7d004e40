// The stack machine that runs a compiled program and gives the value it leaves
// on top.  Natives reach the running program through `owner`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exprlang/instruction.h"

class ExprFunction;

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

    bool inRegisters_ = false;
    std::vector<Step> steps_;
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

    // A run that leaves more values than this on the stack is abandoned: it
    // gives 0.0 and sets the failed flag.
    static constexpr std::size_t kMaxStackValues = std::size_t{1} << 25;
    // dim to a size above this leaves the array as it is.
    static constexpr std::int32_t kMaxArraySize = std::int32_t{1} << 26;

    ExprFunction* owner = nullptr;

  private:
    double RunStack(const ExprCode& code);
    double RunRegisters(const ExprCode& code);

    static constexpr std::size_t kSpareSlots = 1;
    bool Grow();
    bool PadArguments(std::size_t depth, std::size_t count);

    bool failed_ = false;
    std::string error_;
    std::vector<double> stack_;
    ExprCode scratch_;  // kept from run to run; grows, never shrinks
};
