#include "viewers/spectrum/fft.h"

#include <algorithm>

namespace qorv {

namespace {

// Columns are gathered this many at a time into one small array, so that the
// column passes run over contiguous memory; each column is transformed
// exactly as it would be alone.
constexpr std::uint32_t kColumnsPerGather = 16;

double* Doubles(std::complex<double>* values) {
    return reinterpret_cast<double*>(values);
}

constexpr int kInterleaved = 2;  // doubles from one complex value to the next

}  // namespace

void Fft2D(ComplexPlane& plane, int direction) {
    const int sign = direction <= 0 ? -kInterleaved : kInterleaved;
    const std::uint32_t width = plane.Width();
    const std::uint32_t height = plane.Height();
    const int rowLength = static_cast<int>(width);
    const int columnLength = static_cast<int>(height);

    // The rows of one block lie back to back: they are transformed in one
    // call, as the groups of a two-dimensional array, so that each rotation
    // is computed once for all of them.
    const auto rowsPerBlock = static_cast<std::uint32_t>(plane.RowsPerBlock());
    for (std::uint32_t first = 0; first < height; first += rowsPerBlock) {
        const std::uint32_t rows = std::min(rowsPerBlock, height - first);
        double* block = Doubles(plane.Row(first));
        FftRadix(block, block + 1, rowLength * static_cast<int>(rows), rowLength, rowLength, sign);
    }

    if (height >= 2) {
        std::vector<std::complex<double>> columns(std::size_t{height} * kColumnsPerGather);
        for (std::uint32_t first = 0; first < width; first += kColumnsPerGather) {
            const std::uint32_t gathered = std::min(kColumnsPerGather, width - first);
            for (std::uint32_t y = 0; y < height; ++y)
                std::copy_n(plane.Row(y) + first, gathered, columns.data() + std::size_t{y} * gathered);
            const int total = columnLength * static_cast<int>(gathered);
            FftRadix(Doubles(columns.data()), Doubles(columns.data()) + 1, total, columnLength, total, sign);
            for (std::uint32_t y = 0; y < height; ++y)
                std::copy_n(columns.data() + std::size_t{y} * gathered, gathered, plane.Row(y) + first);
        }
    }
    FftFreeWork();
}

}  // namespace qorv
