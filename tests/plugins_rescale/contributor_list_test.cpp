// The weighted source positions of one output position: the filters' taps,
// the boundary folds and the renormalisation.
#include "contributor_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace qorv::rescale {
namespace {

constexpr int kSimple = 0, kLinear = 1, kHanning = 3, kHamming = 4, kBlackman = 5, kGaussian = 6, kSinc = 13;

ContributorList List(int position, double scale, int extent, int filter,
                     BoundaryMode mode = BoundaryMode::Mirror) {
    return BuildContributorList(position, scale, extent, FilterAt(filter), FilterAt(filter), mode);
}

double WeightSum(const ContributorList& list) {
    return std::accumulate(list.begin(), list.end(), 0.0,
                           [](double sum, const Contributor& entry) { return sum + entry.weight; });
}

TEST(ResampleFilters, TableOrderAndSupports) {
    const char* names[] = {"Simple",   "Linear",   "Hermite",  "Hanning",   "Hamming",
                           "Blackman", "Gaussian", "Bell",     "Quadratic", "Spline",
                           "Cubic",    "Catrom",   "Mitchell", "Sinc",      "Lanczos"};
    const double supports[] = {0.5, 1, 1, 1, 1, 1, 1.25, 1.5, 1.5, 2, 2, 2, 2, 4, 3};
    for (int index = 0; index < kFilterCount; ++index) {
        EXPECT_STREQ(ResampleFilters()[index].name, names[index]);
        EXPECT_EQ(ResampleFilters()[index].support, supports[index]) << names[index];
    }
    EXPECT_STREQ(FilterAt(99).name, "Lanczos");
}

TEST(ResampleFilters, KernelValues) {
    struct Case {
        FilterKernel kernel;
        double offset;
        double expected;
    };
    const double pi = 3.141592653589793;
    const Case cases[] = {
        {SimpleKernel, -0.5, 0.0},
        {SimpleKernel, 0.5, 1.0},
        {LinearKernel, -0.25, 0.75},
        {HermiteKernel, 0.5, 0.5},
        {HanningKernel, 0.5, 0.5},
        {HammingKernel, 1.0, 0.08},
        {BlackmanKernel, 0.0, 1.0},
        {GaussianKernel, 0.0, std::sqrt(2.0 / pi)},
        {BellKernel, 1.0, 0.125},
        {SplineKernel, 0.0, 2.0 / 3.0},
        {SplineKernel, 1.5, 0.125 / 6},
        {CatromKernel, 1.0, 0.0},
        {CatromKernel, 0.5, 0.5625},
        {MitchellKernel, 0.0, 8.0 / 9.0},
        {MitchellKernel, 1.0, 1.0 / 18},
        {SincKernel, 0.5, 2.0 / pi},
        {SincKernel, 5.5, std::sin(pi * 5.5) / (pi * 5.5)},
        {LanczosKernel, 1.5, (2.0 / (3 * pi)) * -1 * (std::sin(pi * 0.5) / (pi * 0.5))},
        {LanczosKernel, 3.0, 0.0},
    };
    for (const Case& entry : cases)
        EXPECT_NEAR(entry.kernel(entry.offset), entry.expected, 1e-15) << entry.offset;
}

// The cosine windows stop at their support: past it the cosine rises again,
// which would weigh a far pixel almost as heavily as the centre.
TEST(ResampleFilters, CosineWindowsAreZeroBeyondTheirSupport) {
    for (FilterKernel kernel : {HanningKernel, HammingKernel, BlackmanKernel}) {
        EXPECT_EQ(kernel(1.9), 0.0);
        EXPECT_EQ(kernel(-1.5), 0.0);
        EXPECT_GT(kernel(0.9), 0.0);
    }
    // Enlarging by 10: output 1 lies at 0.1; the taps from -1 to 2 reach 1.9
    // away, where only the two neighbours may count.
    for (int filter : {kHanning, kHamming, kBlackman}) {
        const ContributorList list = List(1, 10.0, 8, filter);
        ASSERT_EQ(list.size(), 2u) << FilterAt(filter).name;
        EXPECT_EQ(list[0].sourceIndex, 0);
        EXPECT_EQ(list[1].sourceIndex, 1);
    }
}

TEST(FoldIndex, RepeatsTheFoldUntilInside) {
    struct Case {
        BoundaryMode mode;
        int index, extent, expected;
    };
    const Case cases[] = {
        {BoundaryMode::Mirror, -1, 3, 1},       {BoundaryMode::Mirror, -2, 3, 2},
        {BoundaryMode::Mirror, 3, 3, 2},        {BoundaryMode::Mirror, 4, 3, 1},
        {BoundaryMode::Mirror, -4, 3, 1},       {BoundaryMode::Mirror, 9, 3, 1},
        {BoundaryMode::Mirror, -7, 1, 0},       {BoundaryMode::Mirror, 6, 1, 0},
        {BoundaryMode::Periodic, -1, 3, 2},     {BoundaryMode::Periodic, -7, 3, 2},
        {BoundaryMode::Periodic, 10, 3, 1},     {BoundaryMode::Periodic, 5, 1, 0},
        {BoundaryMode::ExtendedEdge, -9, 3, 0}, {BoundaryMode::ExtendedEdge, 9, 3, 2},
        {BoundaryMode::ExtendedEdge, 1, 3, 1},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(FoldIndex(entry.index, entry.extent, entry.mode), entry.expected)
            << static_cast<int>(entry.mode) << " " << entry.index << " in " << entry.extent;
}

TEST(ContributorList, SameSizeSimpleTakesOneSourcePixel) {
    for (int position = 0; position < 5; ++position) {
        const ContributorList list = List(position, 1.0, 5, kSimple);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].sourceIndex, position);
        EXPECT_EQ(list[0].weight, 1.0);
    }
}

TEST(ContributorList, EnlargingByTwoWithLinear) {
    const ContributorList first = List(0, 2.0, 4, kLinear);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].sourceIndex, 0);
    EXPECT_EQ(first[0].weight, 1.0);
    const ContributorList second = List(1, 2.0, 4, kLinear);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].sourceIndex, 0);
    EXPECT_EQ(second[1].sourceIndex, 1);
    EXPECT_EQ(second[0].weight, 0.5);
    EXPECT_EQ(second[1].weight, 0.5);
}

TEST(ContributorList, ReducingByTwoWithLinearAppliesTheMode) {
    struct Case {
        BoundaryMode mode;
        int readsFor;  // the source index that position -1 reads
    };
    for (const Case entry : {Case{BoundaryMode::Mirror, 1}, Case{BoundaryMode::Periodic, 7},
                             Case{BoundaryMode::ExtendedEdge, 0}, Case{BoundaryMode::Constant, -1}}) {
        const ContributorList list = List(0, 0.5, 8, kLinear, entry.mode);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0].weight, 0.25);
        EXPECT_EQ(list[1].weight, 0.5);
        EXPECT_EQ(list[2].weight, 0.25);
        EXPECT_EQ(list[1].sourceIndex, 0);
        EXPECT_EQ(list[2].sourceIndex, 1);
        EXPECT_EQ(list[0].useConstant, entry.mode == BoundaryMode::Constant);
        if (entry.mode != BoundaryMode::Constant) {
            EXPECT_EQ(list[0].sourceIndex, entry.readsFor);
        }
    }
}

TEST(ContributorList, UpAndDownFiltersFollowTheScale) {
    const ContributorList growing =
        BuildContributorList(1, 2.0, 4, FilterAt(kLinear), FilterAt(kSimple), BoundaryMode::Mirror);
    EXPECT_EQ(growing.size(), 2u) << "linear between two pixels";
    const ContributorList shrinking =
        BuildContributorList(1, 0.5, 8, FilterAt(kLinear), FilterAt(kSimple), BoundaryMode::Mirror);
    // Centre 2, the box (-1, 1] around it: sources 1 and 2, not 3.
    ASSERT_EQ(shrinking.size(), 2u) << "a box of two source pixels";
    EXPECT_EQ(shrinking[0].sourceIndex, 1);
    EXPECT_EQ(shrinking[1].sourceIndex, 2);
}

TEST(ContributorList, RenormalisesOnlyWhenTheSumIsOff) {
    const ContributorList gaussian = List(3, 1.0, 8, kGaussian);
    ASSERT_EQ(gaussian.size(), 5u);
    EXPECT_NEAR(WeightSum(gaussian), 1.0, 4e-16);
    EXPECT_NEAR(gaussian[2].weight, 1.0 / (1.0 + 2.0 * std::exp(-2.0) + 2.0 * std::exp(-8.0)), 1e-15);
    const ContributorList linear = List(3, 1.0, 8, kLinear);
    ASSERT_EQ(linear.size(), 1u);
    EXPECT_EQ(linear[0].weight, 1.0);
}

// Far reductions and narrow sources reach several extents outside the
// source; every index must still land inside it.
TEST(ContributorList, FarReachesStayInside) {
    for (BoundaryMode mode : {BoundaryMode::Mirror, BoundaryMode::Periodic, BoundaryMode::ExtendedEdge}) {
        for (const ContributorList& list :
             {List(0, 1.0, 1, kSinc, mode), List(0, 1.0 / 2000, 2000, kSinc, mode),
              List(2, 3.0 / 7, 7, kSinc, mode)}) {
            EXPECT_NEAR(WeightSum(list), 1.0, 1e-12);
            for (const Contributor& entry : list) {
                EXPECT_FALSE(entry.useConstant);
                EXPECT_GE(entry.sourceIndex, 0);
            }
        }
        for (const Contributor& entry : List(0, 1.0, 1, kSinc, mode))
            EXPECT_EQ(entry.sourceIndex, 0);
    }
}

}  // namespace
}  // namespace qorv::rescale
