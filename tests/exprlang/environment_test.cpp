#include <gtest/gtest.h>

#include <exprlang/builtins.h>
#include <exprlang/environment.h>

TEST(ExprEnvironment, FreshEnvironmentHoldsTheVocabulary) {
    ExprEnvironment environment;
    EXPECT_EQ(environment.FunctionCount(), 66u);
    EXPECT_EQ(environment.MacroCount(), 9u);
    EXPECT_EQ(environment.VariableCount(), 2u);
    EXPECT_EQ(environment.GetVariable("e"), 2.718281828459045);
    EXPECT_EQ(environment.GetVariable("PI"), 3.141592653589793);

    EXPECT_EQ(environment.FindFunction("abs")->id, 1);
    EXPECT_EQ(environment.FindFunction("xor")->id, 66);
    const struct {
        const char* name;
        std::int32_t id;
        std::int32_t ExprEnvironment::*cached;
    } forms[] = {{"aref", 6, &ExprEnvironment::arefId},    {"aset", 7, &ExprEnvironment::asetId},
                 {"block", 15, &ExprEnvironment::blockId}, {"dim", 20, &ExprEnvironment::dimId},
                 {"goto", 28, &ExprEnvironment::gotoId},   {"if", 31, &ExprEnvironment::ifId},
                 {"label", 33, &ExprEnvironment::labelId}, {"set", 53, &ExprEnvironment::setId}};
    for (const auto& form : forms) {
        EXPECT_EQ(environment.FindFunction(form.name)->id, form.id) << form.name;
        EXPECT_EQ(environment.*form.cached, form.id) << form.name;
        EXPECT_EQ(environment.FindFunction(form.name)->native, &exprlang::PlaceholderNative);
    }
}

TEST(ExprEnvironment, VariablesIgnoreCaseAndKeepTheirFirstName) {
    ExprEnvironment environment;
    environment.SetVariableByName("Gain", 1.0);
    environment.SetVariableByName("GAIN", 2.0);
    environment.SetVariable(environment.InternName("gain"), 3.0);
    ExprVariable* variable = environment.FindVariable("gAiN");
    ASSERT_NE(variable, nullptr);
    EXPECT_STREQ(variable->name, "Gain");
    EXPECT_EQ(variable->value, 3.0);
    EXPECT_EQ(environment.FindOrCreateVariable("GAIN"), variable);
}

TEST(ExprEnvironment, InternKeepsOneCopyPerExactSpelling) {
    ExprEnvironment environment;
    const char* upper = environment.InternName("Gain");
    EXPECT_NE(upper, environment.InternName("gain"));
    EXPECT_EQ(upper, environment.InternName(std::string("Gain").c_str()));
}

TEST(ExprEnvironment, MissingVariableReadsZeroAndIsNotCreated) {
    ExprEnvironment environment;
    bool found = true;
    EXPECT_EQ(environment.GetVariable("nothing", &found), 0.0);
    EXPECT_FALSE(found);
    EXPECT_EQ(environment.FindVariable("nothing"), nullptr);
    EXPECT_EQ(environment.VariableCount(), 2u);
}

double Seven(ExprMachine*, std::int32_t, const double*) {
    return 7.0;
}
double Eight(ExprMachine*, std::int32_t, const double*) {
    return 8.0;
}

TEST(ExprEnvironment, RedefiningAFunctionKeepsItsIdentity) {
    ExprEnvironment environment;
    environment.AddFunction("seven", 0, false, &Seven);
    const BuiltinEntry* entry = environment.FindFunction("SEVEN");
    const std::int32_t id = entry->id;
    EXPECT_EQ(id, 67);

    const std::uint32_t revision = environment.FunctionRevision();
    environment.DefineFunction("Seven", 2, true, &Eight, 500);
    EXPECT_EQ(entry->id, id);
    EXPECT_STREQ(entry->name, "seven");
    EXPECT_EQ(entry->native, &Eight);
    EXPECT_EQ(entry->minArgs, 2);
    EXPECT_NE(environment.FunctionRevision(), revision);

    environment.AddFunction("seven", 2, true, &Eight);  // unchanged: same identity, counter still moves
    EXPECT_EQ(entry->id, id);
    EXPECT_EQ(environment.nextFunctionId, 68);
}
