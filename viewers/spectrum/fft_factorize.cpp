#include "viewers/spectrum/fft.h"

#include <algorithm>

namespace qorv {

// Square factors are taken first and last, each by its root, so that their
// part of the permutation is symmetric; the square-free rest lies between.
std::vector<int> FftFactorize(int n) {
    constexpr int kSixteen = 16;
    constexpr int kLargestSingleFactor = 4;
    std::vector<int> roots;
    int rest = n;
    while (rest % kSixteen == 0) {
        roots.push_back(4);
        rest /= kSixteen;
    }
    for (int root = 3; root * root <= rest; root += 2) {
        while (rest % (root * root) == 0) {
            roots.push_back(root);
            rest /= root * root;
        }
    }

    std::vector<int> squareFree;
    if (rest <= kLargestSingleFactor) {
        if (rest > 1) squareFree.push_back(rest);
    } else {
        if (rest % 4 == 0) {
            roots.push_back(2);
            rest /= 4;
        }
        for (int prime = 2; prime * prime <= rest; prime += prime == 2 ? 1 : 2) {
            if (rest % prime == 0) {
                squareFree.push_back(prime);
                rest /= prime;
            }
        }
        if (rest > 1) squareFree.push_back(rest);
    }

    std::vector<int> factors = roots;
    factors.insert(factors.end(), squareFree.begin(), squareFree.end());
    factors.insert(factors.end(), roots.rbegin(), roots.rend());
    return factors;
}

}  // namespace qorv
