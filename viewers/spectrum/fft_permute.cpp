#include "viewers/spectrum/fft_work.h"

namespace qorv::fft_detail {

// Every cycle of the permutation is walked once for a whole group of
// sequences: each step moves one value of every sequence that lies side by
// side with the first.
void FftPermute(const SequenceLayout& layout) {
    FftWork& work = Work();
    const std::ptrdiff_t spacing = layout.spacing;
    const std::ptrdiff_t span = layout.count * spacing;
    work.carried.resize(static_cast<std::size_t>(spacing));
    std::complex<double>* carried = work.carried.data();

    auto element = [&](std::ptrdiff_t index) { return index * layout.inc; };
    for (std::ptrdiff_t group = 0; group < layout.total; group += span) {
        for (int leader : work.cycleLeaders) {
            const std::ptrdiff_t first = group + leader * spacing;
            for (std::ptrdiff_t side = 0; side < spacing; ++side)
                carried[side] = {layout.real[element(first + side)], layout.imag[element(first + side)]};
            std::ptrdiff_t at = leader;
            for (;;) {
                const int from = work.source[static_cast<std::size_t>(at)];
                const std::ptrdiff_t to = group + at * spacing;
                if (from == leader) {
                    for (std::ptrdiff_t side = 0; side < spacing; ++side) {
                        layout.real[element(to + side)] = carried[side].real();
                        layout.imag[element(to + side)] = carried[side].imag();
                    }
                    break;
                }
                const std::ptrdiff_t taken = group + from * spacing;
                for (std::ptrdiff_t side = 0; side < spacing; ++side) {
                    layout.real[element(to + side)] = layout.real[element(taken + side)];
                    layout.imag[element(to + side)] = layout.imag[element(taken + side)];
                }
                at = from;
            }
        }
    }
}

}  // namespace qorv::fft_detail
