// One program of the expression language as the embedding plug-ins see it:
// its source text, the environment it runs against (owned or shared), and the
// front end, compiler and machine that turn the text into a value.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exprlang/compiler.h"
#include "exprlang/machine.h"
#include "exprlang/parser.h"

class ExprFunction {
  public:
    explicit ExprFunction(const char* text = "");
    ExprFunction(const ExprFunction& other);
    ExprFunction& operator=(const ExprFunction& other);
    virtual ~ExprFunction();

    // Called at the start of every parse, after the environment exists, so
    // that a derived program can declare its variables and natives.
    virtual void DeclareSymbols() {}

    void SetSource(const char* text);
    const std::string& Source() const { return source_; }
    // Uses the given environment from now on without owning it.
    void SetEnvironment(ExprEnvironment* environment);
    ExprEnvironment* GetEnvironment();
    bool OwnsEnvironment() const { return ownsEnvironment_; }

    bool Parse();
    bool Compile();
    // The program's value; 0.0 when it does not compile (the evaluation error
    // then holds the reason).
    double Evaluate() {
        if (IsCompiled() && boundRevision_ == environment_->FunctionRevision()) {
            return machine_.Run(this, code_);
        }
        return CompileAndEvaluate();
    }

    // How long one evaluation may take before it is abandoned; the longer
    // of the language's two limits unless set.
    void SetTimeLimit(std::chrono::milliseconds limit) { machine_.SetTimeLimit(limit); }

    bool IsParsed() const { return parser_.Parsed(); }
    bool IsCompiled() const { return compiler_.Compiled(); }
    bool HasCompileError() const { return compiler_.Failed(); }
    const std::string& CompileError() const { return compiler_.Error(); }
    bool HasEvaluationError() const { return machine_.Failed(); }
    const std::string& EvaluationError() const { return machine_.Error(); }

    const std::vector<ExprToken>& Tokens() const { return tokens_; }
    const std::vector<ExprInstruction>& Instructions() const { return instructions_; }

  private:
    double CompileAndEvaluate();
    void ClearState();

    bool ownsEnvironment_ = true;
    std::unique_ptr<ExprEnvironment> ownedEnvironment_;
    ExprEnvironment* environment_ = nullptr;
    std::string source_;
    ExprParser parser_;
    std::vector<ExprToken> tokens_;
    ExprCompiler compiler_;
    std::vector<ExprInstruction> instructions_;
    ExprCode code_;  // the instructions in the form the machine runs
    ExprMachine machine_;
    std::uint32_t boundRevision_ = 0;  // the environment's function revision at the last compile
};
