#include "framework/core/pixel_row_buffer.h"

#include <gtest/gtest.h>

namespace qorv {
namespace {

TEST(PixelRowBufferTest, BlockBudgetPerElementType) {
    EXPECT_EQ(PixelRowBuffer<Sample>::kBlockElements, 65536u);
    EXPECT_EQ(PixelRowBuffer<double>::kBlockElements, 32768u);
    EXPECT_EQ(PixelRowBuffer<std::complex<double>>::kBlockElements, 16384u);
    EXPECT_EQ(PixelRowBuffer<RgbSample>::kBlockElements, 21845u);
    EXPECT_EQ(PixelRowBuffer<std::uint8_t>::kBlockElements, 262144u);
    EXPECT_EQ(PixelRowBuffer<RgbByte>::kBlockElements, 87381u);
}

TEST(PixelRowBufferTest, RowsAreSplitIntoBlocks) {
    struct Case {
        std::uint32_t width, height;
        int rowsPerBlock;
        std::size_t blocks;
    };
    const Case cases[] = {
        {100, 1000, 655, 2},                      // 655 + 345 rows
        {70000, 3, 1, 3},                         // a row larger than the budget: one row per block
        {0, 5, 1, 0},                             // width 0: no pixels, so no block for any row
        {0, 65535, 1, 0},    {256, 512, 256, 2},  // an exact multiple: no empty block follows
        {10, 0, 6553, 0},
    };
    for (const Case& expected : cases) {
        PixelRowBuffer<Sample> buffer;
        ASSERT_TRUE(buffer.Resize(expected.width, expected.height));
        EXPECT_EQ(buffer.RowsPerBlock(), expected.rowsPerBlock) << expected.width << "x" << expected.height;
        EXPECT_EQ(buffer.BlockCount(), expected.blocks) << expected.width << "x" << expected.height;
    }
}

TEST(PixelRowBufferTest, RowAddressingFollowsTheBlocks) {
    PixelRowBuffer<Sample> buffer;
    ASSERT_TRUE(buffer.Resize(100, 1000));
    for (std::uint32_t y = 0; y < 1000; ++y)
        for (std::uint32_t x = 0; x < 100; ++x)
            buffer.Row(y)[x] = y * 100 + x;
    // Row 700 is element 4500 of the second block: rows 655 to 699 come first.
    EXPECT_EQ(buffer.Row(700) - buffer.Row(655), 4500);
    EXPECT_EQ(buffer.Row(999)[99], 99999u);
    EXPECT_EQ(buffer.Row(654)[0], 65400u);
}

TEST(PixelRowBufferTest, EmptyBufferHasNoRows) {
    PixelRowBuffer<Sample> buffer;
    EXPECT_EQ(buffer.Row(0), nullptr);
    ASSERT_TRUE(buffer.Resize(0, 4));
    EXPECT_EQ(buffer.Row(0), nullptr);
    EXPECT_EQ(BufferCallbacks<Sample>::GetRowAddress(&buffer, 0), nullptr);
    EXPECT_EQ(BufferCallbacks<Sample>::GetRowAddress(nullptr, 0), nullptr);
    int width = -1, height = -1;
    EXPECT_EQ(BufferCallbacks<Sample>::GetBufferSize(nullptr, &width, &height), 0);
}

TEST(PixelRowBufferTest, ResizeKeepsBlocksConsistentAndZeroesNewElements) {
    PixelRowBuffer<Sample> buffer;
    ASSERT_TRUE(buffer.Resize(10, 10));
    buffer.Fill(7);
    ASSERT_TRUE(buffer.Resize(20, 5));
    EXPECT_EQ(buffer.BlockCount(), 1u);
    ASSERT_TRUE(buffer.Resize(20, 10));
    EXPECT_EQ(buffer.BlockCount(), 1u);
    // The old 100 elements keep their places; the 100 new ones are zero.
    std::size_t sevens = 0, zeros = 0;
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) {
            const Sample value = buffer.Row(y)[x];
            if (value == 7) ++sevens;
            if (value == 0) ++zeros;
        }
    EXPECT_EQ(sevens, 100u);
    EXPECT_EQ(zeros, 100u);
}

// A block that shrank keeps its memory; growing it again within that memory
// must still clear what it gains, and a copy holds the same pixels.
TEST(PixelRowBufferTest, ElementsRegainedAfterShrinkingAreZero) {
    PixelRowBuffer<RgbByte> buffer;
    ASSERT_TRUE(buffer.Resize(10, 10));
    buffer.Fill({1, 2, 3});
    ASSERT_TRUE(buffer.Resize(10, 4));
    ASSERT_TRUE(buffer.Resize(10, 10));
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x) {
            const RgbByte pixel = buffer.Row(y)[x];
            const std::uint8_t expected = y < 4 ? 1 : 0;
            ASSERT_EQ(pixel.red, expected) << x << "," << y;
            ASSERT_EQ(pixel.blue, y < 4 ? 3 : 0) << x << "," << y;
        }
    const PixelRowBuffer<RgbByte> copy = buffer;
    buffer.Fill({9, 9, 9});
    EXPECT_EQ(copy.Row(3)[9].green, 2);
    EXPECT_EQ(copy.Row(9)[9].green, 0);
}

TEST(PixelRowBufferTest, BadSizesFailAndLeaveAConsistentBuffer) {
    PixelRowBuffer<RgbSample> buffer;
    ASSERT_EQ(BufferCallbacks<RgbSample>::ResizeBuffer(&buffer, 4, 4), 1);
    EXPECT_EQ(BufferCallbacks<RgbSample>::ResizeBuffer(&buffer, -1, 4), 0);
    EXPECT_EQ(BufferCallbacks<RgbSample>::ResizeBuffer(&buffer, 4, -1), 0);
    EXPECT_EQ(BufferCallbacks<RgbSample>::ResizeBuffer(&buffer, 2000000000, 2000000000), 0);
    EXPECT_EQ(BufferCallbacks<RgbSample>::ResizeBuffer(&buffer, 1 << 15, (1 << 13) + 1), 0)
        << "past 2^28 pixels";
    EXPECT_EQ(buffer.Width(), 4u) << "a refused size changes nothing";
    EXPECT_EQ(buffer.BlockCount(), 1u);
    EXPECT_NE(buffer.Row(3), nullptr);
    EXPECT_TRUE(buffer.Resize(3, 3));
}

TEST(PixelRowBufferTest, CopyAndLoadRows) {
    PixelRowBuffer<std::uint8_t> buffer;
    ASSERT_TRUE(buffer.Resize(3, 2));
    const std::uint8_t packed[] = {1, 2, 3, 4, 5, 6};
    buffer.LoadRows(packed);
    PixelRowBuffer<std::uint8_t> copy;
    copy = buffer;
    buffer.Fill(0);
    EXPECT_EQ(copy.Row(1)[2], 6);
    EXPECT_EQ(copy.Row(0)[0], 1);
}

}  // namespace
}  // namespace qorv
