#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <limits>

namespace qorv {
namespace {

// The narrowing is the double-precision rule; the integer form used must give
// the same byte, above all next to the widened values, where the double
// product lies closest to a whole number.
TEST(SampleTest, NarrowingAgreesWithTheDoubleRule) {
    const auto doubleRule = [](std::uint32_t sample) {
        return static_cast<std::uint8_t>(static_cast<double>(sample) * kNarrowToByte);
    };
    for (int byte = 0; byte < 256; ++byte) {
        const std::uint32_t widened = ByteToSample(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(SampleToByte(widened), byte);
        for (std::uint32_t near : {widened - 1, widened, widened + 1})
            EXPECT_EQ(SampleToByte(near), doubleRule(near)) << near;
    }
    for (std::uint64_t sample = 0; sample <= kSampleMax; sample += 65521)
        ASSERT_EQ(SampleToByte(static_cast<std::uint32_t>(sample)),
                  doubleRule(static_cast<std::uint32_t>(sample)));
    EXPECT_EQ(SampleToByte(kSampleMax), 255);
}

TEST(SampleTest, ReadingAndWritingBackKeepsTheSample) {
    for (std::uint32_t sample : {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        EXPECT_EQ(UnitToSample(SampleToUnit(sample)), sample);
    EXPECT_EQ(UnitToSample(-0.5), 0u);
    EXPECT_EQ(UnitToSample(2.0), kSampleMax);
    EXPECT_EQ(UnitToSample(std::numeric_limits<double>::quiet_NaN()), 0u);
}

}  // namespace
}  // namespace qorv
