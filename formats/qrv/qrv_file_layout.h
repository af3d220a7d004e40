// The byte layout of a QRV file, shared by its reader and writer: a header of
// magic, version and image count, a table of record offsets, and one record
// per image holding its planes as one zlib stream of big-endian samples.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace qorv {

inline constexpr char kQrvMagic[4] = {'Q', 'o', 'r', 'v'};
inline constexpr int kQrvVersion = 0;
inline constexpr std::size_t kQrvHeaderBytes = 7;        // magic, version, image count
inline constexpr std::size_t kQrvRecordHeaderBytes = 9;  // type, width, height, compressed size
inline constexpr std::size_t kQrvRecordSizeBytes = 5;    // type, width, height
// What a 16-bit field holds: the image count, a width, a height.
inline constexpr std::uint32_t kQrvMaxField = 0xFFFF;
inline constexpr std::uint64_t kQrvMaxRawBytes = 0xFFFFFFFFu;
// Plain data passes through zlib in pieces of this many bytes.
inline constexpr std::size_t kQrvChunkBytes = 256 * 1024;
inline constexpr std::size_t kQrvProgressTextSize = 520;

inline std::uint32_t ReadBigEndian(const std::uint8_t* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}
inline void WriteBigEndian(std::uint8_t* bytes, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<std::uint8_t>(value);
}

// Samples are stored big-endian; the host holds them in its own order.
inline std::uint32_t SwapToBigEndian(std::uint32_t sample) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(sample);
    return sample;
}

}  // namespace qorv
