// One job's time shared by all its runs: a run gets what the job has left
// (and a whole-image program its allowance on top), no run starts once the
// time is spent, and a run stopped for another reason keeps the language's
// words.
#include "plugins/common/job_time_budget.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qorv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kEndless = "(set n 0) (while (ge n 0) (inc n))";

TEST(JobTimeBudgetTest, RunsShareTheJobsTime) {
    ExprFunction quick("(add 1 2)");
    ExprFunction endless(kEndless);
    JobTimeBudget job(300ms);
    double value = 0.0;
    ASSERT_TRUE(job.Run(quick, value));
    EXPECT_EQ(value, 3.0);
    const auto start = Clock::now();
    EXPECT_FALSE(job.Run(endless, value));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 250ms) << "the run had what the job had left";
    EXPECT_LT(waited, 1300ms);
    EXPECT_EQ(job.Error(), "Evaluation stopped: the program did not finish within 0.3 seconds!");
    // Nothing is left: the next run does not start.
    EXPECT_FALSE(job.Run(quick, value));
    EXPECT_EQ(job.Error(), "Evaluation stopped: the program did not finish within 0.3 seconds!");
}

TEST(JobTimeBudgetTest, AWholeImageRunHasItsAllowanceOnTop) {
    ExprFunction endless(kEndless);
    JobTimeBudget job(200ms);
    double value = 0.0;
    const auto start = Clock::now();
    EXPECT_FALSE(job.Run(endless, value, 1000ms));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, 1150ms);
    EXPECT_LT(waited, 2200ms);
    // The job had 1.2 seconds; whole seconds are named.
    EXPECT_EQ(job.Error(), "Evaluation stopped: the program did not finish within 1 second!");
}

TEST(JobTimeBudgetTest, ARunStoppedForAnotherReasonKeepsTheLanguagesWords) {
    ExprFunction negative("(dim a -1 0) 1");
    JobTimeBudget job(5000ms);
    double value = 0.0;
    EXPECT_FALSE(job.Run(negative, value));
    EXPECT_EQ(job.Error(), negative.EvaluationError());
    EXPECT_NE(job.Error().find("negative"), std::string::npos) << job.Error();
    ExprFunction quick("7");
    EXPECT_TRUE(job.Run(quick, value)) << "the job's time is not spent";
    EXPECT_EQ(value, 7.0);
}

}  // namespace
}  // namespace qorv
