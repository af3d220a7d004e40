#include "formats/common/quantizer_list.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qorv {
namespace {

// A host that lists five quantizers; the call named by failAt fails.
struct FakeHost {
    int count = 5;
    int failAt = 0;  // 1-based per-entry call that fails, 0 none
    bool failAll = false;
    int calls = 0;
};
FakeHost fake;
const char* const kNames[] = {"Median Cut", "Popularity", "Variance", "Octree", "Extra"};

int Enumerate(HostCookie, int begin, int* countOrId, char* name) {
    if (begin != 0) {
        fake.calls = 0;
        *countOrId = fake.count;
        return 1;
    }
    const int call = ++fake.calls;
    if (fake.failAll || call == fake.failAt || call > fake.count) return 0;
    *countOrId = call * 10;
    std::strncpy(name, kNames[call - 1], kTextSize - 1);
    return 1;
}

class QuantizerListTest : public ::testing::Test {
  protected:
    void SetUp() override { fake = FakeHost(); }
};

TEST_F(QuantizerListTest, FindsByNameIgnoringCase) {
    EXPECT_EQ(FindQuantizer(nullptr, "octree", Enumerate), 40);
    EXPECT_EQ(FindQuantizer(nullptr, "MEDIAN CUT", Enumerate), 10);
    EXPECT_EQ(FindQuantizer(nullptr, "", Enumerate), 10);
    EXPECT_EQ(FindQuantizer(nullptr, nullptr, Enumerate), 10);
    EXPECT_EQ(FindQuantizer(nullptr, "Octre", Enumerate), 0);
    EXPECT_EQ(FindQuantizer(nullptr, "Dither", Enumerate), 0);
    EXPECT_EQ(FindQuantizer(nullptr, "Octree", nullptr), 0);
    EXPECT_EQ(FindQuantizerOrFirst(nullptr, "Dither", Enumerate), 10);
    fake.count = 0;
    EXPECT_EQ(FindQuantizer(nullptr, "", Enumerate), 0);
}

TEST_F(QuantizerListTest, AFailedCallLeavesNoGap) {
    fake.failAt = 3;
    std::vector<QuantizerEntry> list;
    ASSERT_TRUE(ListQuantizers(nullptr, Enumerate, list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].name, "Popularity");
    EXPECT_EQ(list[2].name, "Octree");
    EXPECT_EQ(list[2].id, 40);
    EXPECT_EQ(list[3].name, "Extra");
    EXPECT_EQ(FindQuantizer(nullptr, "Octree", Enumerate), 0) << "the lookup stops at the failing call";
    EXPECT_EQ(FindQuantizer(nullptr, "Popularity", Enumerate), 20);
}

TEST_F(QuantizerListTest, EmptyWhenEveryCallFails) {
    fake.failAll = true;
    std::vector<QuantizerEntry> list{{"stale", 1}};
    EXPECT_FALSE(ListQuantizers(nullptr, Enumerate, list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(ListQuantizers(nullptr, nullptr, list));
}

}  // namespace
}  // namespace qorv
