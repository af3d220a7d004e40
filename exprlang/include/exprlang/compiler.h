// Turns the token list of a parsed program into a flat instruction list for
// the stack machine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exprlang/instruction.h"
#include "exprlang/token.h"

class ExprCompiler {
  public:
    bool Compile(ExprEnvironment* environment, const std::vector<ExprToken>& tokens,
                 std::vector<ExprInstruction>& instructions);

    bool Failed() const { return failed_; }
    bool Compiled() const { return compiled_; }
    const std::string& Error() const { return error_; }
    void Reset();
    // Takes over an error met before compiling (a parse error).
    void SetFailure(const std::string& message);

    // Nesting deeper than this does not compile, so that no program text can
    // exhaust the call stack.
    static constexpr int kMaxNesting = 2048;

  private:
    bool CompileExpression();
    bool CompileVariableForm(const char* formName, int argCount, ExprOperation operation);
    bool CompileIf();
    bool CompileBlock();
    bool CompileLabelOrGoto(const char* formName, ExprOperation operation);
    bool CompileCall(const BuiltinEntry& entry);
    bool ResolveJumps();
    bool Fail(std::string message);
    bool AtEnd() const { return index_ >= tokens_->size(); }
    const ExprToken& Current() const { return (*tokens_)[index_]; }
    void Emit(const ExprInstruction& instruction) { instructions_->push_back(instruction); }

    bool failed_ = false;
    bool compiled_ = false;
    std::string error_;
    ExprEnvironment* environment_ = nullptr;
    const std::vector<ExprToken>* tokens_ = nullptr;
    std::vector<ExprInstruction>* instructions_ = nullptr;
    std::size_t index_ = 0;
    std::int32_t labelCounter_ = 0;
    int nesting_ = 0;
    std::map<const char*, std::int32_t, NoCaseLess> labels_;
};
