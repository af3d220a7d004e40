#include <cmath>

#include "exprlang/builtins.h"

namespace exprlang {

namespace {

constexpr std::size_t kLag = 103;
constexpr double kWordScale = 1.0 / 65536.0;
constexpr int kWordBits = 16;
// Where the words that keep the table's bit columns independent lie.
constexpr std::size_t kIndependenceStride = 11;
constexpr std::size_t kIndependenceOffset = 3;

// The fixed initial table: words of a linear congruential sequence, with one
// word per bit position forced so that no bit column depends on the others and
// the sequence never collapses to zero.
constexpr RandomGenerator::Table MakeInitialTable() {
    RandomGenerator::Table table{};
    std::uint32_t state = 0x2545F491u;
    for (auto& word : table) {
        state = state * 1664525u + 1013904223u;
        word = static_cast<std::uint16_t>(state >> 16);
    }
    std::uint32_t keep = 0xFFFFu;
    std::uint32_t top = 0x8000u;
    for (int bit = 0; bit < kWordBits; ++bit) {
        auto& word = table[kIndependenceStride * static_cast<std::size_t>(bit) + kIndependenceOffset];
        word = static_cast<std::uint16_t>((word & keep) | top);
        keep >>= 1;
        top >>= 1;
    }
    return table;
}

constexpr RandomGenerator::Table kInitialTable = MakeInitialTable();

}  // namespace

RandomGenerator::RandomGenerator() : words_(kInitialTable) {}

RandomGenerator::RandomGenerator(const Table& table) : words_(table) {}

double RandomGenerator::Uniform() {
    const std::size_t partner = (index_ + kLag) % kWords;
    words_[index_] = static_cast<std::uint16_t>(words_[index_] ^ words_[partner]);
    const std::uint16_t word = words_[index_];
    index_ = (index_ + 1) % kWords;
    return word * kWordScale;
}

double RandomGenerator::Gaussian() {
    if (hasCachedGaussian_) {
        hasCachedGaussian_ = false;
        return cachedGaussian_;
    }
    double first = 0.0;
    double second = 0.0;
    double radius = 0.0;
    // s = 0 would divide 0 by 0; draw again then as well as outside the circle.
    do {
        first = 2.0 * (Uniform() - 0.5);
        second = 2.0 * (Uniform() - 0.5);
        radius = second * second + first * first;
    } while (radius > 1.0 || radius == 0.0);
    const double factor = std::sqrt(-2.0 * std::log(radius) / radius);
    cachedGaussian_ = first * factor;
    hasCachedGaussian_ = true;
    return second * factor;
}

RandomGenerator& PluginRandom() {
    static RandomGenerator generator;
    return generator;
}

}  // namespace exprlang
