// The storage that the transform keeps between calls: the factors and the
// permutation of the length last prepared, and the tables and sums of the
// general odd-factor butterfly.  Module state: one transform at a time.
#pragma once

#include <complex>
#include <vector>

namespace qorv::fft_detail {

struct FftWork {
    int capacity = 0;  // elements that every array below may hold

    // The length, and the sign of the exponent, whose factors and
    // permutation are held; 0 when none is.
    int preparedLength = 0;
    std::vector<int> factors;
    // source[k]: the position at which the butterflies leave X(k).
    std::vector<int> source;
    // The smallest position of every cycle of the permutation that moves.
    std::vector<int> cycleLeaders;

    // Of the general odd-factor butterfly: cos and (signed) sin of 2 pi q / p,
    // and the sums and differences of the pairs x(j), x(p - j).
    std::vector<double> cosTable;
    std::vector<double> sinTable;
    std::vector<double> sumRe, sumIm, differenceRe, differenceIm;

    // One value per sequence of a dimension, carried round a cycle.
    std::vector<std::complex<double>> carried;
};

FftWork& Work();

// Factors n and derives the permutation, unless n is the length prepared.
void PrepareLength(int n);

// Moves X(k) from source[k] to k in every sequence of the array.
struct SequenceLayout {
    double* real;
    double* imag;
    std::ptrdiff_t inc;      // doubles between consecutive elements
    std::ptrdiff_t total;    // elements in the whole array
    std::ptrdiff_t count;    // length of each sequence
    std::ptrdiff_t spacing;  // elements between consecutive values of a sequence
};
void FftPermute(const SequenceLayout& layout);

}  // namespace qorv::fft_detail
