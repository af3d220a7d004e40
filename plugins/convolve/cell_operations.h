// The 21 built-in cell operations, one small function each, and the one
// switch that picks an operation outside the loops that run it.
#pragma once

#include "plugins/convolve/kernel_bits.h"

#include <cmath>
#include <type_traits>

namespace qorv {

// The cell value of operation Op from the weight, the sample under the cell
// and the centre sample; scale is the bit scale of the logical operations.
template <int Op>
inline double CellValue(double cell, double value, double centre, double scale) {
    if constexpr (Op == 0) return cell * value;
    if constexpr (Op == 1) return SafeDivide(cell, value);
    if constexpr (Op == 2) return SafeDivide(value, cell);
    if constexpr (Op == 3) return cell + value;
    if constexpr (Op == 4) return cell - value;
    if constexpr (Op == 5) return value - cell;
    if constexpr (Op == 6) return std::fabs(cell - value);
    if constexpr (Op == 7) return BitsToValue(LowBits(cell, scale) & LowBits(value, scale), scale);
    if constexpr (Op == 8) return BitsToValue(LowBits(cell, scale) | LowBits(value, scale), scale);
    if constexpr (Op == 9) return BitsToValue(LowBits(cell, scale) ^ LowBits(value, scale), scale);
    if constexpr (Op == 10) return value;
    if constexpr (Op == 11) return centre * value;
    if constexpr (Op == 12) return SafeDivide(centre, value);
    if constexpr (Op == 13) return SafeDivide(value, centre);
    if constexpr (Op == 14) return centre + value;
    if constexpr (Op == 15) return centre - value;
    if constexpr (Op == 16) return value - centre;
    if constexpr (Op == 17) return std::fabs(centre - value);
    if constexpr (Op == 18) return BitsToValue(LowBits(centre, scale) & LowBits(value, scale), scale);
    if constexpr (Op == 19) return BitsToValue(LowBits(centre, scale) | LowBits(value, scale), scale);
    if constexpr (Op == 20) return BitsToValue(LowBits(centre, scale) ^ LowBits(value, scale), scale);
    static_assert(Op >= 0 && Op <= 20, "built-in cell operations are 0 to 20");
}

// The logical operations read the bit scale; the others do not.
inline bool UsesBitScale(int op) {
    return (op >= 7 && op <= 9) || (op >= 18 && op <= 20);
}

// Calls body(std::integral_constant<int, op>) for a built-in operation;
// false for any other number.
template <class Body>
bool WithCellOp(int op, Body&& body) {
    // clang-format off
    switch (op) {
#define QORV_CELL_OP_CASE(number)                    \
    case number:                                     \
        body(std::integral_constant<int, number>{}); \
        return true;
        QORV_CELL_OP_CASE(0)  QORV_CELL_OP_CASE(1)  QORV_CELL_OP_CASE(2)  QORV_CELL_OP_CASE(3)
        QORV_CELL_OP_CASE(4)  QORV_CELL_OP_CASE(5)  QORV_CELL_OP_CASE(6)  QORV_CELL_OP_CASE(7)
        QORV_CELL_OP_CASE(8)  QORV_CELL_OP_CASE(9)  QORV_CELL_OP_CASE(10) QORV_CELL_OP_CASE(11)
        QORV_CELL_OP_CASE(12) QORV_CELL_OP_CASE(13) QORV_CELL_OP_CASE(14) QORV_CELL_OP_CASE(15)
        QORV_CELL_OP_CASE(16) QORV_CELL_OP_CASE(17) QORV_CELL_OP_CASE(18) QORV_CELL_OP_CASE(19)
        QORV_CELL_OP_CASE(20)
#undef QORV_CELL_OP_CASE
        default:
            return false;
    }
    // clang-format on
}

}  // namespace qorv
