// The kernel model and its programs without the host: reset, mask sizes and
// counts, the ring shading, variables, the list natives with their range
// rules, and the compile sequence with its messages.
#include "plugins/convolve/kernel_compile.h"
#include "plugins/convolve/kernel_definition.h"

#include <exprlang/environment.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qorv {
namespace {

KernelDefinition NewKernel() {
    KernelDefinition kernel;
    kernel.Reset(kNewKernelName);
    return kernel;
}

std::vector<double> Weights(const KernelMask& mask) {
    std::vector<double> weights;
    for (int row = 0; row < mask.Size(); ++row)
        for (int column = 0; column < mask.Size(); ++column)
            weights.push_back(mask.Weight(row, column));
    return weights;
}

TEST(KernelModel, ResetLeavesOneUnitMaskAndNothingElse) {
    KernelDefinition kernel = NewKernel();
    kernel.perRowText = "1";
    kernel.RebuildMasks(3);
    kernel.variables[2].used = true;
    kernel.Reset("<NEW KERNEL>");
    ASSERT_EQ(kernel.masks.size(), 1u);
    EXPECT_EQ(Weights(kernel.masks[0]), std::vector<double>{1.0});
    EXPECT_EQ(kernel.masks[0].cellOp, 0);
    EXPECT_TRUE(kernel.perRowText.empty());
    EXPECT_FALSE(kernel.variables[2].used);
    EXPECT_EQ(kernel.name, "<NEW KERNEL>");
}

TEST(KernelModel, ResizeKeepsTheWeightsCentred) {
    KernelMask mask;
    mask.Resize(3);
    for (int i = 0; i < 9; ++i)
        mask.SetWeight(i / 3, i % 3, i + 1);
    mask.Resize(7);
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 7; ++column) {
            const bool inside = row >= 2 && row <= 4 && column >= 2 && column <= 4;
            EXPECT_EQ(mask.Weight(row, column), inside ? (row - 2) * 3 + (column - 2) + 1 : 0);
        }
    mask.Resize(3);
    EXPECT_EQ(Weights(mask), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    mask.Resize(1);
    EXPECT_EQ(Weights(mask), std::vector<double>{5});
}

TEST(KernelModel, AddedMasksTakeTheFirstMasksSizeWithAUnitCentre) {
    KernelDefinition kernel = NewKernel();
    kernel.masks[0].Resize(5);
    kernel.RebuildMasks(2);
    kernel.RebuildMasks(4);
    ASSERT_EQ(kernel.masks.size(), 4u);
    std::vector<double> expected(25, 0.0);
    expected[12] = 1.0;
    EXPECT_EQ(Weights(kernel.masks[3]), expected);
    kernel.RebuildMasks(0);
    EXPECT_EQ(kernel.masks.size(), 4u);
    kernel.RebuildMasks(1);
    EXPECT_EQ(kernel.masks.size(), 1u);
}

TEST(KernelModel, ShadedCellsFormRings) {
    KernelDefinition kernel = NewKernel();
    kernel.masks[0].Resize(5);
    int shaded = 0;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            const bool ring =
                std::abs(row - 2) <= 1 && std::abs(column - 2) <= 1 && !(row == 2 && column == 2);
            EXPECT_EQ(kernel.IsShadedCell(0, row, column), ring) << row << "," << column;
            shaded += kernel.IsShadedCell(0, row, column) ? 1 : 0;
        }
    EXPECT_EQ(shaded, 8);
    EXPECT_FALSE(kernel.IsShadedCell(1, 1, 1));
}

TEST(KernelModel, UsedVariablesAreDeclaredTheLaterOfTwoNamesWins) {
    KernelDefinition kernel = NewKernel();
    kernel.variables[0] = {true, "gain", 0.0, 10.0, 0.0};
    kernel.variables[1] = {false, "skip", 0.0, 4.0, 0.0};
    kernel.variables[2] = {true, "GAIN", 10.0, 0.0, 0.0};
    kernel.DeclareVariablesAtMidpoint();
    EXPECT_EQ(kernel.variables[0].value, 5.0);
    EXPECT_EQ(kernel.variables[1].value, 0.0);
    bool found = false;
    EXPECT_EQ(kernel.Environment().GetVariable("gain", &found), 5.0);
    EXPECT_EQ(kernel.Environment().FindVariable("skip"), nullptr);
    kernel.variables[2].value = 7.0;
    kernel.DeclareVariables();
    EXPECT_EQ(kernel.Environment().GetVariable("Gain"), 7.0);
}

// Runs a reduction program of a 1-mask kernel on a list of cell values.
class ListNatives : public ::testing::Test {
  protected:
    double Reduce(const char* program, std::vector<double> values, unsigned bins = 256) {
        kernel_ = NewKernel();
        kernel_.masks[0].reduceText = program;
        std::string message;
        EXPECT_TRUE(CompileKernelPrograms(kernel_, message)) << message;
        values_ = std::move(values);
        ReduceProgram& reduce = kernel_.masks[0].reduceProgram;
        reduce.SetList(values_.data(), values_.size());
        reduce.SetBinCount(bins);
        return reduce.Evaluate();
    }
    double Combine(const char* program, std::vector<double> values) {
        kernel_ = NewKernel();
        kernel_.combineText = program;
        std::string message;
        EXPECT_TRUE(CompileKernelPrograms(kernel_, message)) << message;
        values_ = std::move(values);
        kernel_.combineProgram.SetList(values_.data(), values_.size());
        return kernel_.combineProgram.Evaluate();
    }

    KernelDefinition kernel_;
    std::vector<double> values_;
};

TEST_F(ListNatives, RangesFollowTheirRules) {
    const std::vector<double> cells = {0.2, 0.5, 0.1};
    const struct {
        const char* program;
        double expected;
    } cases[] = {
        {"(addcells)", 0.2 + 0.5 + 0.1},
        {"(addcells 2)", 0.5 + 0.1},
        {"(addcells 2 2)", 0.5},
        {"(addcells 3 2)", 0},
        {"(addcells 0)", 0},
        {"(addcells 1 4)", 0},
        {"(addcells 1 2 3)", 0},
        {"(mulcells)", 0.2 * 0.5 * 0.1},
        {"(maxcell)", 0.5},
        {"(mincell 2 3)", 0.1},
        {"(addcells 1.9 2.9)", 0.2 + 0.5},
        // The mean of the range, not its sum.
        {"(avgcells)", (0.2 + 0.5 + 0.1) / 3},
        {"(avgcells 2 3)", (0.5 + 0.1) / 2},
        {"(avgcells 4)", 0},
        {"(cell 2)", 0.5},
        {"(cell 0)", 0},
        {"(cell 4)", 0},
    };
    for (const auto& test : cases)
        EXPECT_DOUBLE_EQ(Reduce(test.program, cells), test.expected) << test.program;
    EXPECT_EQ(Reduce("(addcells)", {}), 0.0);
    EXPECT_EQ(Reduce("(maxcell)", {}), 0.0);
}

TEST_F(ListNatives, BitsOfScaledValues) {
    EXPECT_DOUBLE_EQ(Reduce("(andcells 255)", {0.5, 0.75}), 63.0 / 255);
    EXPECT_DOUBLE_EQ(Reduce("(orcells 255)", {0.5, 0.75}), 255.0 / 255);
    EXPECT_DOUBLE_EQ(Reduce("(xorcells 255)", {0.5, 0.75}), (127 ^ 191) / 255.0);
    EXPECT_EQ(Reduce("(xorcells 0)", {0.5, 0.75}), 0.0);
    EXPECT_EQ(Reduce("(andcells 255 2 2)", {0.5, 0.75}), 191.0 / 255);
    EXPECT_EQ(Reduce("(andcells 255 1 2 2)", {0.5, 0.75}), 0.0);
    EXPECT_EQ(Reduce("(andcells)", {2.0, 3.0}), 2.0);
}

TEST_F(ListNatives, RanksSortTheListInPlaceAndCopeWithNotANumber) {
    EXPECT_EQ(Reduce("(rankcell 1)", {0.3, 0.9, 0.1}), 0.9);
    EXPECT_EQ(Reduce("(rankcell 3)", {0.3, 0.9, 0.1}), 0.1);
    EXPECT_EQ(Reduce("(rankcell 1.9)", {0.3, 0.9, 0.1}), 0.9);
    EXPECT_EQ(Reduce("(rankcell 4)", {0.3, 0.9, 0.1}), 0.0);
    EXPECT_EQ(Reduce("(rankcell 2) (cell 1)", {0.3, 0.9, 0.1}), 0.9);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Reduce("(rankcell 1)", {0.3, nan, 0.9, nan, 0.1}), 0.9);
    EXPECT_EQ(Reduce("(rankcell 3)", {0.3, nan, 0.9, nan, 0.1}), 0.1);
    EXPECT_TRUE(std::isnan(Reduce("(rankcell 5)", {0.3, nan, 0.9, nan, 0.1})));
    const std::vector<double> values = {0.9, 0.5, 0.9, 0.1};
    EXPECT_EQ(Reduce("(rankexcell 1)", values), 0.5);
    EXPECT_EQ(Reduce("(rankexcell 4)", values), 0.5);
    EXPECT_EQ(Reduce("(rankexcell 3)", values), 0.5);
    EXPECT_EQ(Reduce("(rankexcell 2)", {0.4, 0.4, 0.4, 0.4}), 0.4);
}

TEST_F(ListNatives, ModeCountsInBinsAndTheTopBinTakesTheRest) {
    EXPECT_EQ(Reduce("(modecell 1)", {0.1, 0.1, 0.7}), 25.5 / 256);
    EXPECT_EQ(Reduce("(modecell 2)", {0.1, 0.1, 0.7}), 179.5 / 256);
    EXPECT_EQ(Reduce("(modecell 1)", {1.0, -1.0 / 256, 2.0, 0.5}), 255.5 / 256);
    EXPECT_EQ(Reduce("(modecell 257)", {0.1}), 0.0);
    EXPECT_EQ(Reduce("(modecell 1)", {0.1}, 4), 0.125);
}

TEST_F(ListNatives, ResultNativesWorkOnTheMaskResults) {
    EXPECT_DOUBLE_EQ(Combine("(addresults)", {0.25, 0.5}), 0.75);
    EXPECT_DOUBLE_EQ(Combine("(avgresults)", {0.25, 0.5}), 0.375);
    EXPECT_EQ(Combine("(result 2)", {0.25, 0.5}), 0.5);
    EXPECT_EQ(Combine("(minresult)", {0.25, 0.5}), 0.25);
}

TEST_F(ListNatives, ANativeOutsideAListProgramGivesZero) {
    kernel_ = NewKernel();
    kernel_.masks[0].reduceText = "(addcells)";
    // The bias program is compiled after the reduction has declared them.
    kernel_.masks[0].biasText = "(add 1 (addcells) (rankcell 1) (modecell 1))";
    std::string message;
    ASSERT_TRUE(CompileKernelPrograms(kernel_, message)) << message;
    EXPECT_EQ(kernel_.masks[0].biasProgram.Evaluate(), 1.0);
}

TEST(KernelCompile, TheFirstFailureIsReportedWithItsKindAndMask) {
    const struct {
        const char* name;
        void (*spoil)(KernelDefinition&);
        const char* prefix;
    } cases[] = {
        {"per-image", [](KernelDefinition& k) { k.perImageText = "(add 1"; },
         "Per-image Function parse error:\n"},
        {"computed",
         [](KernelDefinition& k) {
             k.isComputedMask = true;
             k.computedMaskText = "(sin)";
         },
         "Computed Mask Function parse error:\n"},
        {"per-row", [](KernelDefinition& k) { k.perRowText = "(5)"; }, "Per-row Function parse error:\n"},
        {"per-pixel", [](KernelDefinition& k) { k.perPixelText = "(5)"; },
         "Per-pixel Function parse error:\n"},
        {"reduce #2",
         [](KernelDefinition& k) {
             k.RebuildMasks(2);
             k.masks[1].reduceText = "(add 1";
         },
         "Reduction function #2 parse error:\n"},
        {"cell #1", [](KernelDefinition& k) { k.masks[0].cellText = "(sin 1 2)"; },
         "Cell function #1 parse error:\n"},
        {"bias #1", [](KernelDefinition& k) { k.masks[0].biasText = "(if 1 2)"; },
         "Mask function #1 parse error:\n"},
        {"combine", [](KernelDefinition& k) { k.combineText = "(add 1"; }, "Combine Function parse error:\n"},
    };
    for (const auto& test : cases) {
        KernelDefinition kernel = NewKernel();
        test.spoil(kernel);
        std::string message;
        EXPECT_FALSE(CompileKernelPrograms(kernel, message)) << test.name;
        EXPECT_EQ(message.rfind(test.prefix, 0), 0u) << test.name << ": " << message;
        EXPECT_GT(message.size(), std::string(test.prefix).size()) << test.name;
    }
    // A computed-mask text of an explicit kernel is not compiled.
    KernelDefinition kernel = NewKernel();
    kernel.computedMaskText = "(add 1";
    std::string message;
    EXPECT_TRUE(CompileKernelPrograms(kernel, message)) << message;
}

}  // namespace
}  // namespace qorv
