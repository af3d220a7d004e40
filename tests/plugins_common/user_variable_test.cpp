// The user variables: the numbers of the "From:" and "To:" fields, the
// slider arithmetic of the processing dialogs, and the check before OK.
#include "plugins/common/user_variable.h"

#include <exprlang/environment.h>

#include <gtest/gtest.h>

#include <cmath>

namespace qorv {
namespace {

TEST(UserVariable, FieldsReadConstantsByNameAndNumbersAsStrtod) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"PI", 3.141592653589793},
                 {"pi", 3.141592653589793},
                 {"Pi", 3.141592653589793},
                 {"-pI", -3.141592653589793},
                 {"E", 2.718281828459045},
                 {"-e", -2.718281828459045},
                 {" PI", 0.0},
                 {"2PI", 2.0},
                 {"1e3", 1000.0},
                 {"abc", 0.0},
                 {"", 0.0},
                 {"  -1.5x", -1.5},
                 {"+2", 2.0}};
    for (const auto& test : cases)
        EXPECT_EQ(UserVariable::ParseNumber(test.text), test.value) << "'" << test.text << "'";
}

TEST(UserVariable, SlidersReachOneHundredAndFirstOfTheRange) {
    UserVariable rising{true, "v", 0.0, 10.0, 0.0};
    UserVariable falling{true, "v", 10.0, 0.0, 0.0};
    EXPECT_NEAR(SliderValue(rising, 50), 4.950495049504950, 1e-15);
    EXPECT_NEAR(SliderValue(rising, 100), 9.900990099009901, 1e-15);
    EXPECT_NEAR(SliderValue(falling, 100), 0.0990099009900990, 1e-15);
    EXPECT_EQ(ClampToRange(rising, 12.0), 10.0);
    EXPECT_EQ(ClampToRange(falling, -1.0), 0.0);
    // Past the end: the trackbar shows it as its end.
    EXPECT_EQ(SliderPosition(rising, 10.0), 101);
    EXPECT_EQ(SliderPosition(falling, 7.0), 30);
    EXPECT_EQ(
        SliderPosition(UserVariable{true, "v", 0.0, 5.0, 0.0}, ClampToRange({true, "v", 0.0, 5.0, 0.0}, 7.0)),
        101);
}

TEST(UserVariable, ARangeOfNoWidthHasOnePosition) {
    const UserVariable flat{true, "v", 2.0, 2.0, 0.0};
    EXPECT_EQ(SliderValue(flat, 73), 2.0);
    EXPECT_EQ(ClampToRange(flat, 9.0), 2.0);
    EXPECT_EQ(SliderPosition(flat, 2.0), 0);
}

TEST(UserVariable, OkNeedsANameForEveryUsedVariable) {
    UserVariables variables;
    ResetVariables(variables);
    EXPECT_EQ(FirstUnnamedVariable(variables), -1);
    variables[3].name = "";  // unused rows never block
    variables[1] = {true, "b", 0, 1, 0};
    variables[2] = {true, "", 0, 1, 0};
    EXPECT_EQ(FirstUnnamedVariable(variables), 2);
    EXPECT_EQ(VariableLetter(2), 'C');
}

TEST(UserVariable, OnlyUsedVariablesAreDeclared) {
    UserVariables variables;
    ResetVariables(variables);
    variables[0] = {true, "low", 10.0, 0.0, 1.0};
    variables[1] = {false, "off", 0.0, 4.0, 3.0};
    ExprEnvironment environment;
    DeclareVariablesAtMidpoint(variables, environment);
    EXPECT_EQ(variables[0].value, 5.0);
    EXPECT_EQ(environment.GetVariable("LOW"), 5.0);
    EXPECT_EQ(environment.FindVariable("off"), nullptr);
}

}  // namespace
}  // namespace qorv
