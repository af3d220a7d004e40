// The byte layout of bitmap files, shared by the reader and the writer: the
// file header, the four header variants, bit-field pixels and row padding.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace qorv {

inline constexpr std::uint8_t kBmpSignature[2] = {'B', 'M'};
inline constexpr std::uint32_t kFileHeaderBytes = 14;
inline constexpr std::uint32_t kCoreHeaderBytes = 12;  // OS/2 1.X
inline constexpr std::uint32_t kInfoHeaderBytes = 40;  // Windows 3.1, and the start of the other two
inline constexpr std::uint32_t kOs2v2HeaderBytes = 64;
inline constexpr std::uint32_t kWin95HeaderBytes = 108;
inline constexpr std::uint32_t kWin95TailBytes = kWin95HeaderBytes - kInfoHeaderBytes;
inline constexpr std::uint32_t kMaskRecordBytes = 12;
inline constexpr std::uint32_t kPlanes = 1;

// Bytes of the header of each header type, in BmpHeaderType order.
inline constexpr std::uint32_t kHeaderBytes[4] = {kCoreHeaderBytes, kInfoHeaderBytes, kOs2v2HeaderBytes,
                                                  kWin95HeaderBytes};

// The layout of bit-field pixels when the file gives no masks: 5-5-5 at 16
// bits, 8-8-8 with blue lowest at 32 bits.
struct BitFieldMasks {
    std::uint32_t red, green, blue;
    bool operator==(const BitFieldMasks&) const = default;
};
inline constexpr BitFieldMasks kDefault16Masks = {0x7C00, 0x03E0, 0x001F};
inline constexpr BitFieldMasks kDefault32Masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
inline BitFieldMasks DefaultMasks(std::uint32_t bitsPerPixel) {
    return bitsPerPixel == 32 ? kDefault32Masks : kDefault16Masks;
}

inline int MaskBitCount(std::uint32_t mask) {
    return std::popcount(mask);
}
// The lowest set bit, or -1 for a zero mask.
inline int MaskShift(std::uint32_t mask) {
    return mask == 0 ? -1 : std::countr_zero(mask);
}
// How far a field moves to put its highest bit on bit 7 of a byte: positive
// to the right, negative to the left.
inline int FieldShift(std::uint32_t mask) {
    return mask == 0 ? 0 : MaskShift(mask) + MaskBitCount(mask) - 8;
}

// Row bytes with the padding to a multiple of 4.
inline std::uint64_t PaddedRowBytes(std::uint64_t width, std::uint32_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

inline std::uint32_t ReadLittle16(const std::uint8_t* bytes) {
    return bytes[0] | (std::uint32_t{bytes[1]} << 8);
}
inline std::uint32_t ReadLittle32(const std::uint8_t* bytes) {
    return bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}
inline void WriteLittle16(std::uint8_t* bytes, std::uint32_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void WriteLittle32(std::uint8_t* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace qorv
