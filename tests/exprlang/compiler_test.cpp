#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval_helpers.h"

namespace {

using Op = ExprOperation;

std::vector<ExprInstruction> Instructions(const char* text) {
    ExprFunction program(text);
    EXPECT_TRUE(program.Compile()) << program.CompileError();
    return program.Instructions();
}

}  // namespace

TEST(ExprCompiler, EmptyProgramCompilesToNothing) {
    EXPECT_TRUE(Instructions("").empty());
    EXPECT_TRUE(Instructions("()").empty());
}

TEST(ExprCompiler, IfCompilesToJumpsPastItsLabels) {
    const std::vector<ExprInstruction> code = Instructions("(if c a b)");
    const Op expected[] = {Op::PushVariable, Op::JumpIfZero,   Op::PushVariable, Op::Jump,
                           Op::Label,        Op::PushVariable, Op::Label};
    ASSERT_EQ(code.size(), std::size(expected));
    for (std::size_t i = 0; i < code.size(); ++i)
        EXPECT_EQ(code[i].operation, expected[i]) << i;
    EXPECT_EQ(code[4].integer, 1);
    EXPECT_EQ(code[6].integer, 2);
    EXPECT_EQ(code[1].integer, 4);  // from 1 to 5, after Label 1
    EXPECT_EQ(code[3].integer, 4);  // from 3 to 7, after Label 2
}

TEST(ExprCompiler, CallsCarryTheirEntryAndCount) {
    ExprFunction program("(add) (mul 1 2 3)");
    ASSERT_TRUE(program.Compile());
    const auto& code = program.Instructions();
    ASSERT_EQ(code.size(), 5u);
    EXPECT_EQ(code[0].operation, Op::Call);
    EXPECT_EQ(code[0].integer, 0);
    EXPECT_EQ(code[0].function, program.GetEnvironment()->FindFunction("add"));
    EXPECT_EQ(code[4].integer, 3);
}

TEST(ExprCompiler, LabelsHaveTheirOwnNames) {
    ExprFunction program("(set x 4) (goto x) (set x 5) (label X) (label x) x");
    EXPECT_EQ(program.Evaluate(), 4.0);
    const auto& code = program.Instructions();
    ASSERT_EQ(code[2].operation, Op::Jump);
    EXPECT_EQ(code[2].integer, 4);  // to the first of the two labels
}

TEST(ExprCompiler, MessagesToTheLetter) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"(if c a)", "IF requires an expression as 3rd arg!"},
        {"(if c)", "IF requires an expression as 2nd arg!"},
        {"(if)", "IF requires an expression as 1st arg!"},
        {"(if c a b d)", "IF not terminated or more than 3 arguments!"},
        {"(set x)", "Unexpected ')' encountered!"},
        {"(set 5 1)", "'SET' requires a variable name as 1st arg!"},
        {"(set x 1 2)", "'SET' not terminated or more than 2 arguments!"},
        {"(aref 1 2)", "'AREF' requires a variable name as 1st arg!"},
        {"(aref a 1 2)", "'AREF' not terminated or more than 2 arguments!"},
        {"(aset a 1 2 3)", "'ASET' not terminated or more than 3 arguments!"},
        {"(dim (add) 1 2)", "'DIM' requires a variable name as 1st arg!"},
        {"(dim a 1 2 3)", "'DIM' not terminated or more than 3 arguments!"},
        {"(sin)", "Not enough arguments for function 'sin'!"},
        {"(SIN 1 2)", "Too many arguments for function 'sin'!"},
        {"(max 1)", "Not enough arguments for function 'max'!"},
        {"((add 1 2))", "Invalid functor following '('!"},
        {"(goto nowhere)", "Invalid Jump label!"},
        {"(label 5)", "'LABEL' requires a symbol name as argument!"},
        {"(goto a b)", "'GOTO' not terminated or more than 1 argument!"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(CompileMessage(item.text), item.message) << item.text;
}

TEST(ExprCompiler, UnfinishedTokenListsFail) {
    // The front end lets no such list through; the compiler still says what
    // is wrong with one.
    ExprEnvironment environment;
    const auto open = [] { return ExprToken{ExprTokenKind::OpenParen}; };
    const auto close = [] { return ExprToken{ExprTokenKind::CloseParen}; };
    const auto function = [&](const char* name) {
        ExprToken token{ExprTokenKind::Function};
        token.function = environment.FindFunction(name);
        return token;
    };
    ExprToken one{ExprTokenKind::Number};
    one.number = 1.0;
    const struct {
        std::vector<ExprToken> tokens;
        const char* message;
    } cases[] = {
        {{open()}, "No functor following '('!"},
        {{open(), function("block"), one}, "BLOCK not terminated!"},
        {{open(), function("add"), one}, "Function call not terminated!"},
        {{function("add"), one}, "Unexpected ')' encountered!"},
        {{close()}, "Unexpected ')' encountered!"},
    };
    for (const auto& item : cases) {
        ExprCompiler compiler;
        std::vector<ExprInstruction> instructions;
        EXPECT_FALSE(compiler.Compile(&environment, item.tokens, instructions));
        EXPECT_TRUE(compiler.Failed());
        EXPECT_FALSE(compiler.Compiled());
        EXPECT_EQ(compiler.Error(), item.message);
    }
}

TEST(ExprCompiler, FunctionWithoutRoutineIsNotDefined) {
    ExprFunction program("(later 1)");
    program.GetEnvironment()->AddFunction("later", 1, false, nullptr);
    EXPECT_FALSE(program.Compile());
    EXPECT_EQ(program.CompileError(), "Function 'later' not defined!");
}

TEST(ExprCompiler, DeepNestingFailsInsteadOfExhaustingTheStack) {
    const int deep = ExprCompiler::kMaxNesting + 1;
    std::string text;
    for (int i = 0; i < deep; ++i)
        text += "(neg ";
    text += "1";
    text += std::string(static_cast<std::size_t>(deep), ')');
    EXPECT_EQ(CompileMessage(text), "Expressions nested more than 2048 levels deep!");

    std::string fits;
    for (int i = 0; i < ExprCompiler::kMaxNesting; ++i)
        fits += "(neg ";
    fits += "1" + std::string(static_cast<std::size_t>(ExprCompiler::kMaxNesting), ')');
    EXPECT_EQ(EvaluateText(fits), 1.0);

    std::string huge(1'000'000, '(');  // also fine for the parenthesis check
    EXPECT_EQ(CompileMessage(huge), "Unbalanced parens!");
}
