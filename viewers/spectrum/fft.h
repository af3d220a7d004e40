// The mixed-radix fast Fourier transform of the spectrum viewer: Singleton's
// in-place method for any length, not only powers of two, with radix-2, -3,
// -4 and -5 butterflies, a general odd-factor butterfly and a final
// permutation into natural order.  Results are not divided by the length.
#pragma once

#include "framework/core/pixel_row_buffer.h"

#include <complex>
#include <vector>

namespace qorv {

using ComplexPlane = PixelRowBuffer<std::complex<double>>;

// Transforms, in place, every one-dimensional sequence of one dimension of a
// multi-dimensional array of complex values.  The values are real[e * inc]
// and imag[e * inc] for e = 0 .. total - 1, where inc is the magnitude of
// sign (1 for separate arrays, 2 for interleaved pairs).  count is the length
// n of the dimension and span is n times the spacing of its consecutive
// values.  For a positive sign X(k) = sum over j of x(j) exp(+2 pi i j k / n),
// for a negative sign exp(-2 pi i j k / n).  A count below 2 changes nothing.
void FftRadix(double* real, double* imag, int total, int count, int span, int sign);

// The factors of n in the order in which the transform takes them: the
// square factors' roots, the square-free rest in increasing order, and the
// roots again in reverse order.
std::vector<int> FftFactorize(int n);

// The work storage shared by all transforms: grown to n elements when n
// exceeds what it holds, and released by FftFreeWork.
void FftAllocWork(int n);
void FftFreeWork();
int FftWorkCapacity();

// Transforms a plane of complex values in place, rows first, then columns.
// direction 0 or less uses the negative exponent, above 0 the positive.
void Fft2D(ComplexPlane& plane, int direction);

}  // namespace qorv
