#include "exprlang/compiler.h"

#include <string>

void ExprCompiler::Reset() {
    failed_ = false;
    compiled_ = false;
    error_.clear();
}

void ExprCompiler::SetFailure(const std::string& message) {
    compiled_ = false;
    failed_ = true;
    error_ = message;
}

bool ExprCompiler::Fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    return false;
}

bool ExprCompiler::Compile(ExprEnvironment* environment, const std::vector<ExprToken>& tokens,
                           std::vector<ExprInstruction>& instructions) {
    environment_ = environment;
    tokens_ = &tokens;
    instructions_ = &instructions;
    Reset();
    index_ = 0;
    labelCounter_ = 0;
    nesting_ = 0;
    labels_.clear();
    instructions.clear();
    while (!AtEnd()) {
        if (!CompileExpression()) return false;
    }
    if (!ResolveJumps()) return false;
    compiled_ = true;
    return true;
}

bool ExprCompiler::CompileExpression() {
    if (AtEnd()) return true;
    const ExprToken& token = Current();
    switch (token.kind) {
        case ExprTokenKind::Number: {
            ExprInstruction instruction;
            instruction.operation = ExprOperation::PushConstant;
            instruction.constant = token.number;
            Emit(instruction);
            ++index_;
            return true;
        }
        case ExprTokenKind::Variable: {
            ExprInstruction instruction;
            instruction.operation = ExprOperation::PushVariable;
            instruction.variable = token.variable;
            Emit(instruction);
            ++index_;
            return true;
        }
        case ExprTokenKind::OpenParen:
            break;
        default:
            return Fail("Unexpected ')' encountered!");
    }

    ++index_;
    if (AtEnd()) return Fail("No functor following '('!");
    const ExprToken& functor = Current();
    if (functor.kind == ExprTokenKind::CloseParen) {
        ++index_;
        return true;
    }
    if (functor.kind != ExprTokenKind::Function) return Fail("Invalid functor following '('!");

    // Each level of parentheses is one level of recursion here.
    if (nesting_ >= kMaxNesting) {
        return Fail("Expressions nested more than " + std::to_string(kMaxNesting) + " levels deep!");
    }
    ++nesting_;
    const BuiltinEntry& entry = *functor.function;
    const std::int32_t id = entry.id;
    bool compiled = false;
    if (id == environment_->setId) {
        compiled = CompileVariableForm("SET", 2, ExprOperation::Store);
    } else if (id == environment_->asetId) {
        compiled = CompileVariableForm("ASET", 3, ExprOperation::ArraySet);
    } else if (id == environment_->arefId) {
        compiled = CompileVariableForm("AREF", 2, ExprOperation::ArrayRef);
    } else if (id == environment_->dimId) {
        compiled = CompileVariableForm("DIM", 3, ExprOperation::Dim);
    } else if (id == environment_->ifId) {
        compiled = CompileIf();
    } else if (id == environment_->blockId) {
        compiled = CompileBlock();
    } else if (id == environment_->labelId) {
        compiled = CompileLabelOrGoto("LABEL", ExprOperation::Label);
    } else if (id == environment_->gotoId) {
        compiled = CompileLabelOrGoto("GOTO", ExprOperation::Jump);
    } else if (entry.native != nullptr) {
        compiled = CompileCall(entry);
    } else {
        compiled = Fail(std::string("Function '") + entry.name + "' not defined!");
    }
    --nesting_;
    return compiled;
}

bool ExprCompiler::CompileVariableForm(const char* formName, int argCount, ExprOperation operation) {
    ++index_;
    const std::string name = formName;
    if (AtEnd() || Current().kind != ExprTokenKind::Variable) {
        return Fail("'" + name + "' requires a variable name as 1st arg!");
    }
    ExprVariable* variable = Current().variable;
    ++index_;
    if (!CompileExpression()) return false;
    if (argCount == 3 && !CompileExpression()) return false;
    ExprInstruction instruction;
    instruction.operation = operation;
    instruction.variable = variable;
    Emit(instruction);
    if (AtEnd() || Current().kind != ExprTokenKind::CloseParen) {
        return Fail("'" + name + "' not terminated or more than " + std::to_string(argCount) + " arguments!");
    }
    ++index_;
    return true;
}

bool ExprCompiler::CompileIf() {
    ++index_;
    const auto missing = [this] { return AtEnd() || Current().kind == ExprTokenKind::CloseParen; };
    if (missing()) return Fail("IF requires an expression as 1st arg!");
    if (!CompileExpression()) return false;

    const std::int32_t elseLabel = labelCounter_ + 1;
    const std::int32_t endLabel = labelCounter_ + 2;
    labelCounter_ += 2;
    ExprInstruction instruction;
    instruction.operation = ExprOperation::JumpIfZero;
    instruction.integer = elseLabel;
    Emit(instruction);

    if (missing()) return Fail("IF requires an expression as 2nd arg!");
    if (!CompileExpression()) return false;
    instruction.operation = ExprOperation::Jump;
    instruction.integer = endLabel;
    Emit(instruction);
    instruction.operation = ExprOperation::Label;
    instruction.integer = elseLabel;
    Emit(instruction);

    if (missing()) return Fail("IF requires an expression as 3rd arg!");
    if (!CompileExpression()) return false;
    instruction.operation = ExprOperation::Label;
    instruction.integer = endLabel;
    Emit(instruction);

    if (AtEnd() || Current().kind != ExprTokenKind::CloseParen) {
        return Fail("IF not terminated or more than 3 arguments!");
    }
    ++index_;
    return true;
}

bool ExprCompiler::CompileBlock() {
    ++index_;
    while (!AtEnd() && Current().kind != ExprTokenKind::CloseParen) {
        if (!CompileExpression()) return false;
    }
    if (AtEnd()) return Fail("BLOCK not terminated!");
    ++index_;
    return true;
}

bool ExprCompiler::CompileLabelOrGoto(const char* formName, ExprOperation operation) {
    ++index_;
    const std::string name = formName;
    if (AtEnd() || Current().kind != ExprTokenKind::Variable) {
        return Fail("'" + name + "' requires a symbol name as argument!");
    }
    const char* labelName = Current().name;
    auto found = labels_.find(labelName);
    if (found == labels_.end()) found = labels_.emplace(labelName, ++labelCounter_).first;
    ExprInstruction instruction;
    instruction.operation = operation;
    instruction.integer = found->second;
    Emit(instruction);
    ++index_;
    if (AtEnd() || Current().kind != ExprTokenKind::CloseParen) {
        return Fail("'" + name + "' not terminated or more than 1 argument!");
    }
    ++index_;
    return true;
}

bool ExprCompiler::CompileCall(const BuiltinEntry& entry) {
    ++index_;
    std::int32_t count = 0;
    while (!AtEnd() && Current().kind != ExprTokenKind::CloseParen) {
        if (!CompileExpression()) return false;
        ++count;
    }
    if (AtEnd()) return Fail("Function call not terminated!");
    if (count < entry.minArgs)
        return Fail(std::string("Not enough arguments for function '") + entry.name + "'!");
    if (!entry.variadic && count != entry.minArgs) {
        return Fail(std::string("Too many arguments for function '") + entry.name + "'!");
    }
    ExprInstruction instruction;
    instruction.operation = ExprOperation::Call;
    instruction.integer = count;
    instruction.function = &entry;
    instruction.native = entry.native;
    Emit(instruction);
    ++index_;
    return true;
}

bool ExprCompiler::ResolveJumps() {
    // The first Label of each number is the target of its jumps.
    std::map<std::int32_t, std::size_t> firstLabel;
    for (std::size_t i = 0; i < instructions_->size(); ++i) {
        const ExprInstruction& instruction = (*instructions_)[i];
        if (instruction.operation == ExprOperation::Label) firstLabel.emplace(instruction.integer, i);
    }
    for (std::size_t i = 0; i < instructions_->size(); ++i) {
        ExprInstruction& instruction = (*instructions_)[i];
        if (instruction.operation != ExprOperation::Jump &&
            instruction.operation != ExprOperation::JumpIfZero) {
            continue;
        }
        const auto target = firstLabel.find(instruction.integer);
        if (target == firstLabel.end()) return Fail("Invalid Jump label!");
        instruction.integer =
            static_cast<std::int32_t>(static_cast<long long>(target->second) - static_cast<long long>(i) + 1);
    }
    return true;
}
