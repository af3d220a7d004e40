// Two normalised sample values in one SSE2 register, with the few operations
// that the histogram transforms use, so that a transform written once for a
// double also runs on two values at a time.  Every operation gives, lane by
// lane, exactly what the same expression gives on doubles: the arithmetic is
// the same IEEE double arithmetic, and the comparisons and selections are
// those of std::clamp, std::min and std::max, operand order included.
#pragma once

#include <qorv/abi.h>
#include <qorv/sample.h>

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#define QORV_LEVELS_VALUE_PAIRS 1
#include <emmintrin.h>
#endif

namespace qorv::levels {

// The scalar forms of the operations below.  Clamp is std::clamp, spelt
// out: (value < low) ? low : (high < value) ? high : value.
inline double Clamp(double value, double low, double high) {
    return value < low ? low : (high < value ? high : value);
}
inline double ClampToUnit(double value) {
    return std::min(std::max(value, 0.0), 1.0);
}
// The sample of a value in [0, 1]: trunc (value x kSampleScale).
inline Sample SampleOfUnit(double value) {
    return static_cast<Sample>(value * kSampleScale);
}

#if defined(QORV_LEVELS_VALUE_PAIRS)

struct ValuePair {
    __m128d lanes;

    ValuePair(__m128d values) : lanes(values) {}
    // Both lanes the same value, as a constant of a transform.
    ValuePair(double value) : lanes(_mm_set1_pd(value)) {}
};

inline ValuePair operator+(ValuePair left, ValuePair right) {
    return _mm_add_pd(left.lanes, right.lanes);
}
inline ValuePair operator-(ValuePair left, ValuePair right) {
    return _mm_sub_pd(left.lanes, right.lanes);
}
inline ValuePair operator*(ValuePair left, ValuePair right) {
    return _mm_mul_pd(left.lanes, right.lanes);
}

// Lane masks of comparisons, a choice by such a mask, and whether a mask
// holds any lane at all.
inline __m128d AtLeast(ValuePair left, ValuePair right) {
    return _mm_cmpge_pd(left.lanes, right.lanes);
}
inline __m128d Below(ValuePair left, ValuePair right) {
    return _mm_cmplt_pd(left.lanes, right.lanes);
}
inline ValuePair Select(__m128d mask, ValuePair chosen, ValuePair otherwise) {
    return _mm_or_pd(_mm_and_pd(mask, chosen.lanes), _mm_andnot_pd(mask, otherwise.lanes));
}
inline bool AnyLane(__m128d mask) {
    return _mm_movemask_pd(mask) != 0;
}

// As std::clamp, for low <= high (which std::clamp requires too).
// _mm_max_pd (low, v) is (low > v) ? low : v, that is (v < low) ? low : v;
// _mm_min_pd (high, w) is (high < w) ? high : w.  When v < low, w = low is
// not above high, so both give low; otherwise both give the second choice.
inline ValuePair Clamp(ValuePair value, double low, double high) {
    return _mm_min_pd(_mm_set1_pd(high), _mm_max_pd(_mm_set1_pd(low), value.lanes));
}

// std::min (std::max (value, 0.0), 1.0): std::max's (v < 0) ? 0 : v is
// _mm_max_pd (0, v), std::min's (1 < v) ? 1 : v is _mm_min_pd (1, v).
inline ValuePair ClampToUnit(ValuePair value) {
    return _mm_min_pd(_mm_set1_pd(1.0), _mm_max_pd(_mm_setzero_pd(), value.lanes));
}

// All ones in the lanes of samples that are below limit, as unsigned
// numbers.  SSE2 compares signed ones: flipping the sign bits of both sides
// makes that the same.
inline __m128i SamplesBelow(__m128i samples, Sample limit) {
    constexpr Sample kSignBit = 0x80000000u;
    const __m128i sign = _mm_set1_epi32(static_cast<int>(kSignBit));
    return _mm_cmplt_epi32(_mm_xor_si128(samples, sign), _mm_set1_epi32(static_cast<int>(limit ^ kSignBit)));
}

// Four samples, lane 0 first, from sampleAt (lane): for the values that a
// group works out one at a time.
template <class SampleAt>
__m128i GroupOfSamples(SampleAt&& sampleAt) {
    return _mm_setr_epi32(static_cast<int>(sampleAt(0)), static_cast<int>(sampleAt(1)),
                          static_cast<int>(sampleAt(2)), static_cast<int>(sampleAt(3)));
}

// Doubles whose high word is that of 2^52 hold 2^52 plus their low word
// exactly: the integers below 2^32 go in and come out through them.
inline constexpr int kExponentOf2To52 = 0x43300000;
inline constexpr double k2To52 = 4503599627370496.0;

// The four samples of a register as normalised values: SampleToUnit of
// lanes 0 and 1 (low) and of lanes 2 and 3 (high).
inline void PairsOfSamples(__m128i samples, ValuePair& low, ValuePair& high) {
    const __m128i exponent = _mm_set1_epi32(kExponentOf2To52);
    const __m128d offset = _mm_set1_pd(k2To52);
    const __m128d unit = _mm_set1_pd(kSampleToUnit);
    low = _mm_mul_pd(_mm_sub_pd(_mm_castsi128_pd(_mm_unpacklo_epi32(samples, exponent)), offset), unit);
    high = _mm_mul_pd(_mm_sub_pd(_mm_castsi128_pd(_mm_unpackhi_epi32(samples, exponent)), offset), unit);
}

// The integer parts of two values in [0, 2^32), each in the low word of its
// half.  Adding 2^52 rounds to the nearest integer; where that went up, the
// low word is one too high.
inline __m128i TruncatePair(__m128d scaled) {
    const __m128d offset = _mm_set1_pd(k2To52);
    const __m128d rounded = _mm_add_pd(scaled, offset);
    const __m128d roundedUp = _mm_cmpgt_pd(_mm_sub_pd(rounded, offset), scaled);
    return _mm_add_epi32(_mm_castpd_si128(rounded), _mm_castpd_si128(roundedUp));  // all ones is -1
}

// Four values in [0, 1] as their samples: SampleOfUnit, lane by lane, the
// inverse of PairsOfSamples.
inline __m128i SamplesOfPairs(ValuePair low, ValuePair high) {
    const __m128d scale = _mm_set1_pd(kSampleScale);
    const __m128i first = TruncatePair(_mm_mul_pd(low.lanes, scale));
    const __m128i second = TruncatePair(_mm_mul_pd(high.lanes, scale));
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
}

#endif

}  // namespace qorv::levels
