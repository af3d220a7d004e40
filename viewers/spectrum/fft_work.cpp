#include "viewers/spectrum/fft_work.h"
#include "viewers/spectrum/fft.h"

namespace qorv {

namespace fft_detail {

FftWork& Work() {
    static FftWork work;
    return work;
}

void PrepareLength(int n) {
    FftWork& work = Work();
    if (work.preparedLength == n) return;
    FftAllocWork(n);
    work.factors = FftFactorize(n);

    // The butterflies leave the value of frequency k at the position whose
    // digits, most significant first and in the radices of the factors taken
    // in order, are the digits of k least significant first.
    work.source.assign(static_cast<std::size_t>(n), 0);
    for (int position = 0; position < n; ++position) {
        int rest = position;
        int weight = n;
        int frequency = 0;
        int place = 1;
        for (int factor : work.factors) {
            weight /= factor;
            frequency += (rest / weight) * place;
            rest %= weight;
            place *= factor;
        }
        work.source[static_cast<std::size_t>(frequency)] = position;
    }

    // A cycle is entered once, at its smallest position.
    work.cycleLeaders.clear();
    std::vector<bool> seen(static_cast<std::size_t>(n), false);
    for (int start = 0; start < n; ++start) {
        if (seen[static_cast<std::size_t>(start)]) continue;
        int length = 0;
        for (int at = start; !seen[static_cast<std::size_t>(at)];
             at = work.source[static_cast<std::size_t>(at)]) {
            seen[static_cast<std::size_t>(at)] = true;
            ++length;
        }
        if (length > 1) work.cycleLeaders.push_back(start);
    }
    work.preparedLength = n;
}

}  // namespace fft_detail

using fft_detail::Work;

void FftAllocWork(int n) {
    fft_detail::FftWork& work = Work();
    if (n <= work.capacity) return;
    FftFreeWork();
    const auto size = static_cast<std::size_t>(n);
    work.factors.reserve(size);
    work.source.reserve(size);
    work.cycleLeaders.reserve(size);
    for (std::vector<double>* table :
         {&work.cosTable, &work.sinTable, &work.sumRe, &work.sumIm, &work.differenceRe, &work.differenceIm})
        table->resize(size);
    work.capacity = n;
}

void FftFreeWork() {
    Work() = fft_detail::FftWork{};
}

int FftWorkCapacity() {
    return Work().capacity;
}

}  // namespace qorv
