// Every example of the language reference must hold: lines of its code blocks
// that read "program  => value" are run in a fresh environment.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include "eval_helpers.h"

TEST(ExprLanguageReference, ExamplesHold) {
    std::ifstream file(std::string(QORV_SOURCE_DIR) + "/docs/language.md");
    ASSERT_TRUE(file.is_open());
    const std::string arrow = "=>";
    std::string line;
    bool inCode = false;
    int examples = 0;
    while (std::getline(file, line)) {
        if (line.rfind("```", 0) == 0) {
            inCode = !inCode;
            continue;
        }
        const std::size_t at = line.find(arrow);
        if (!inCode || at == std::string::npos) continue;
        const std::string text = line.substr(0, at);
        const std::string expected = line.substr(at + arrow.size());
        ExprFunction program(text.c_str());
        const double value = program.Evaluate();
        if (expected.find("error:") != std::string::npos) {
            const std::string message = expected.substr(expected.find("error:") + 7);
            EXPECT_EQ(program.CompileError(), message) << line;
        } else if (expected.find("nan") != std::string::npos) {
            EXPECT_TRUE(std::isnan(value)) << line;
        } else if (expected.find("inf") != std::string::npos) {
            EXPECT_EQ(value, expected.find('-') != std::string::npos ? -INFINITY : INFINITY) << line;
        } else {
            EXPECT_FALSE(program.HasEvaluationError()) << line << ": " << program.EvaluationError();
            const std::size_t start = expected.find_first_not_of(' ');
            double number = 0.0;
            std::from_chars(expected.data() + start, expected.data() + expected.size(), number);
            EXPECT_DOUBLE_EQ(value, number) << line;
        }
        ++examples;
    }
    EXPECT_GT(examples, 30);
}
