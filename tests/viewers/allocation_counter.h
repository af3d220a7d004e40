// The bytes that operator new has handed out and not yet taken back, and
// their peak, for the whole test program and every library it loads.  Not
// counted under the address sanitizer, which keeps allocation to itself.
#pragma once

#include <cstddef>

namespace qorv::test {

bool AllocationsCounted();
std::size_t LiveBytes();
// The largest LiveBytes() since the last reset.
std::size_t PeakBytes();
void ResetPeakBytes();

}  // namespace qorv::test
