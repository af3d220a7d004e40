// Writes a document as a bitmap file: palette and pixels first, the headers
// last, once the sizes that they carry are known.
#include "bmp_document.h"
#include "bmp_file_layout.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace qorv {

namespace {

constexpr std::uint32_t kMaxRunLength = 255;
constexpr std::uint32_t kMinAbsoluteRun = 3;
constexpr std::uint64_t kMaxFileBytes = 0xFFFFFFFFu;

bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// One colour byte placed into a bit field: its highest bit on the field's.
struct FieldEncoder {
    std::uint32_t mask;
    int shift;
    explicit FieldEncoder(std::uint32_t fieldMask) : mask(fieldMask), shift(FieldShift(fieldMask)) {}
    std::uint32_t operator()(std::uint8_t component) const {
        const std::uint32_t value = component;
        return (shift >= 0 ? value << shift : value >> -shift) & mask;
    }
};

// Pixel data is gathered into chunks of this many bytes: a few large writes
// cost the kernel far less than a write per row, and a chunk larger than the
// stream's own buffer reaches the file without being copied into it.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Gathers the pixel data and writes it a chunk at a time.
class ChunkWriter {
  public:
    // The chunk is taken without being cleared: every piece is filled in
    // whole by its caller.
    explicit ChunkWriter(std::FILE* file)
        : file_(file), chunk_(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes)) {}

    // Room for the next size bytes, which the caller fills in whole; null
    // when writing out the chunk before failed.
    std::uint8_t* Next(std::size_t size) {
        if (used_ + size > size_) {
            if (!Flush()) return nullptr;
            if (size > size_) {
                chunk_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
                size_ = size;
            }
        }
        std::uint8_t* room = chunk_.get() + used_;
        used_ += size;
        return room;
    }
    bool Append(const void* data, std::size_t size) {
        std::uint8_t* room = Next(size);
        if (room != nullptr) std::memcpy(room, data, size);
        return room != nullptr;
    }
    bool Flush() {
        const bool written = WriteAll(file_, chunk_.get(), used_);
        used_ = 0;
        return written;
    }

  private:
    std::FILE* file_;
    std::unique_ptr<std::uint8_t[]> chunk_;
    std::size_t size_ = kChunkBytes;
    std::size_t used_ = 0;
};

// A row of colours in the stored order of 24-bit pixels: blue, green, red.
// Four pixels are twelve bytes, three words: on a little-endian machine,
// moving the bytes word by word takes a fraction of the byte moves.
void SwapRedBlue(const BmpRgb* pixels, std::uint8_t* bytes, std::uint32_t width) {
    constexpr std::uint32_t kPixelsPerGroup = 4;
    constexpr std::size_t kGroupBytes = 3 * kPixelsPerGroup;
    const auto* from = reinterpret_cast<const std::uint8_t*>(pixels);
    std::uint32_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + kPixelsPerGroup <= width;
             x += kPixelsPerGroup, from += kGroupBytes, bytes += kGroupBytes) {
            // r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3, lowest byte first
            std::uint32_t first, second, third;
            std::memcpy(&first, from, sizeof(first));
            std::memcpy(&second, from + 4, sizeof(second));
            std::memcpy(&third, from + 8, sizeof(third));
            // b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3, a word at a time: a
            // store of all twelve bytes would be gathered on the stack first.
            const std::uint32_t out[3] = {
                (first >> 16 & 0xFF) | (first & 0xFF00) | (first & 0xFF) << 16 | (second & 0xFF00) << 16,
                (second & 0xFF0000FF) | (first >> 24) << 8 | (third & 0xFF) << 16,
                (second >> 16 & 0xFF) | (third >> 16 & 0xFF00) | (third & 0xFF0000) | (third & 0xFF00) << 16};
            for (int word = 0; word < 3; ++word)
                std::memcpy(bytes + 4 * word, &out[word], sizeof(out[word]));
        }
    }
    for (; x < width; ++x, from += 3, bytes += 3) {
        bytes[0] = from[2];
        bytes[1] = from[1];
        bytes[2] = from[0];
    }
}

// Encodes stored rows of uncompressed pixel data, padding included.
class RowEncoder {
  public:
    RowEncoder(const BmpDocument& document, const BitFieldMasks& masks, std::uint32_t alphaBits)
        : document_(document),
          red_(masks.red),
          green_(masks.green),
          blue_(masks.blue),
          alphaBits_(alphaBits),
          rowBytes_(static_cast<std::size_t>(PaddedRowBytes(document.width, document.bitsPerPixel))),
          pixelBytes_((std::size_t{document.width} * document.bitsPerPixel + 7) / 8) {}

    std::size_t RowBytes() const { return rowBytes_; }

    // Writes every byte of the row at bytes, rowBytes_ of them.
    void Encode(std::uint32_t y, std::uint8_t* bytes) const {
        const std::uint32_t width = document_.width;
        const std::uint32_t bitsPerPixel = document_.bitsPerPixel;
        // Pixels of fewer bits are ORed into zeroed bytes; the others leave
        // only the padding to clear.
        std::fill(bytes + (bitsPerPixel < 8 ? 0 : pixelBytes_), bytes + rowBytes_, std::uint8_t{0});
        if (bitsPerPixel <= 8) {
            const std::uint8_t* indices = document_.indexImage.Row(y);
            switch (bitsPerPixel) {
                case 1:
                    for (std::uint32_t x = 0; x < width; ++x)
                        if (indices[x] != 0) bytes[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    break;
                case 4:
                    for (std::uint32_t x = 0; x < width; ++x)
                        bytes[x / 2] |=
                            static_cast<std::uint8_t>((indices[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
                    break;
                default:
                    std::memcpy(bytes, indices, width);
            }
            return;
        }
        const BmpRgb* pixels = document_.rgbImage.Row(y);
        if (bitsPerPixel == 24) {
            SwapRedBlue(pixels, bytes, width);
            return;
        }
        const bool wide = bitsPerPixel == 32;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t pixel =
                red_(pixels[x].red) | green_(pixels[x].green) | blue_(pixels[x].blue) | alphaBits_;
            if (wide)
                WriteLittle32(bytes + 4 * x, pixel);
            else
                WriteLittle16(bytes + 2 * x, pixel);
        }
    }

  private:
    const BmpDocument& document_;
    FieldEncoder red_, green_, blue_;
    std::uint32_t alphaBits_;
    std::size_t rowBytes_;
    std::size_t pixelBytes_;
};

// Encodes one row of indices as runs and absolute stretches, then the line
// end; returns the bytes written, or -1.
long long EncodeRunLengthRow(ChunkWriter& writer, const std::uint8_t* indices, std::uint32_t width,
                             bool fourBit) {
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t{width} + width / 128 + 4);
    std::uint32_t x = 0;
    while (x < width) {
        // The literal stretch ends just before the first pixel that equals
        // its left neighbour, and includes that neighbour.
        std::uint8_t previous = indices[x];
        std::uint32_t count = 1;
        for (std::uint32_t p = x + 1; p < width && count < kMaxRunLength; ++p) {
            if (indices[p] == previous) break;
            previous = indices[p];
            ++count;
        }
        if (count >= kMinAbsoluteRun) {
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(count));
            std::size_t dataBytes = 0;
            if (!fourBit) {
                out.insert(out.end(), indices + x, indices + x + count);
                dataBytes = count;
            } else {
                for (std::uint32_t i = 0; i < count; i += 2, ++dataBytes) {
                    const std::uint32_t high = indices[x + i] & 0x0F;
                    const std::uint32_t low = i + 1 < count ? indices[x + i + 1] & 0x0F : 0;
                    out.push_back(static_cast<std::uint8_t>(high << 4 | low));
                }
            }
            if (dataBytes % 2 == 1) out.push_back(0);
            x += count;
            continue;
        }
        const std::uint8_t value = indices[x];
        std::uint32_t length = 1;
        while (x + length < width && length < kMaxRunLength && indices[x + length] == value)
            ++length;
        out.push_back(static_cast<std::uint8_t>(length));
        out.push_back(fourBit ? static_cast<std::uint8_t>((value & 0x0F) << 4 | (value & 0x0F)) : value);
        x += length;
    }
    out.push_back(0);  // end of line
    out.push_back(0);
    return writer.Append(out.data(), out.size()) ? static_cast<long long>(out.size()) : -1;
}

}  // namespace

int WriteBmpFile(BmpDocument& document, std::FILE* file) {
    const std::uint32_t headerBytes = kHeaderBytes[document.headerType];
    const bool os2v1 = document.headerType == kOs2v1;
    if (os2v1 && (document.width > 0xFFFF || document.height > 0xFFFF)) return -1;
    if (std::fseek(file, static_cast<long>(kFileHeaderBytes) + headerBytes, SEEK_SET) != 0) return -1;

    // The pixels follow the masks that the reader will take: the document's
    // where the header carries them (bit fields, or a Windows 95 header),
    // so that a load and a save keep every bit; otherwise the default
    // layout.  The 5-5-5 masks of a reset come from no 32-bit file, and
    // would drop bits of 32-bit pixels: those take their default layout.
    const bool bitFields = document.compression == kBmpBitFields;
    const bool packed = document.bitsPerPixel == 16 || document.bitsPerPixel == 32;
    BitFieldMasks masks = PixelMasks(document);
    if (document.bitsPerPixel == 32 && !bitFields && masks == kDefault16Masks) masks = kDefault32Masks;
    const bool ownMasks = bitFields || document.headerType == kWindows95;
    const std::uint32_t alphaBits =
        ownMasks && packed ? document.alphaMask & ~(masks.red | masks.green | masks.blue) : 0;

    std::uint32_t maskBytes = 0;
    if (document.headerType == kWindows31 && bitFields) {
        std::uint8_t record[kMaskRecordBytes];
        WriteLittle32(record, masks.red);
        WriteLittle32(record + 4, masks.green);
        WriteLittle32(record + 8, masks.blue);
        if (!WriteAll(file, record, sizeof(record))) return -1;
        maskBytes = kMaskRecordBytes;
    }

    const std::uint32_t entryBytes = os2v1 ? 3 : 4;
    std::vector<std::uint8_t> paletteBytes(document.palette.size() * entryBytes, 0);
    for (std::size_t i = 0; i < document.palette.size(); ++i) {
        std::uint8_t* entry = paletteBytes.data() + i * entryBytes;
        entry[0] = document.palette[i].blue;
        entry[1] = document.palette[i].green;
        entry[2] = document.palette[i].red;
    }
    if (!WriteAll(file, paletteBytes.data(), paletteBytes.size())) return -1;
    const std::uint64_t dataOffset =
        std::uint64_t{kFileHeaderBytes} + headerBytes + maskBytes + paletteBytes.size();

    const bool runLength = document.compression == kBmpRle8 || document.compression == kBmpRle4;
    std::uint64_t dataBytes = 0;
    if (runLength) {
        ChunkWriter writer(file);
        for (std::uint32_t stored = 0; stored < document.height; ++stored) {
            const long long written =
                EncodeRunLengthRow(writer, document.indexImage.Row(document.height - 1 - stored),
                                   document.width, document.compression == kBmpRle4);
            if (written < 0) return -1;
            dataBytes += static_cast<std::uint64_t>(written);
        }
        const std::uint8_t endOfBitmap[2] = {0, 1};
        if (!writer.Append(endOfBitmap, sizeof(endOfBitmap)) || !writer.Flush()) return -1;
        dataBytes += sizeof(endOfBitmap);
    } else {
        const RowEncoder encoder(document, masks, alphaBits);
        ChunkWriter writer(file);
        for (std::uint32_t stored = 0; stored < document.height; ++stored) {
            const std::uint32_t y = document.topDown ? stored : document.height - 1 - stored;
            std::uint8_t* row = writer.Next(encoder.RowBytes());
            if (row == nullptr) return -1;
            encoder.Encode(y, row);
            dataBytes += encoder.RowBytes();
        }
        if (!writer.Flush()) return -1;
    }
    const std::uint64_t fileBytes = dataOffset + dataBytes;
    if (fileBytes > kMaxFileBytes) return -1;

    std::uint8_t header[kWin95HeaderBytes] = {};
    WriteLittle32(header, headerBytes);
    if (os2v1) {
        WriteLittle16(header + 4, document.width);
        WriteLittle16(header + 6, document.height);
        WriteLittle16(header + 8, kPlanes);
        WriteLittle16(header + 10, document.bitsPerPixel);
    } else {
        WriteLittle32(header + 4, document.width);
        WriteLittle32(header + 8, document.topDown ? 0u - document.height : document.height);
        WriteLittle16(header + 12, kPlanes);
        WriteLittle16(header + 14, document.bitsPerPixel);
        WriteLittle32(header + 16, document.compression);
        WriteLittle32(header + 20, runLength ? static_cast<std::uint32_t>(dataBytes) : 0);
        WriteLittle32(header + 24, static_cast<std::uint32_t>(document.xPelsPerMeter));
        WriteLittle32(header + 28, static_cast<std::uint32_t>(document.yPelsPerMeter));
        WriteLittle32(header + 32, document.coloursUsed);
        WriteLittle32(header + 36, document.coloursImportant);
        if (document.headerType == kWindows95) {
            std::uint8_t* tail = header + kInfoHeaderBytes;
            WriteLittle32(tail, packed ? masks.red : document.redMask);
            WriteLittle32(tail + 4, packed ? masks.green : document.greenMask);
            WriteLittle32(tail + 8, packed ? masks.blue : document.blueMask);
            WriteLittle32(tail + 12, packed ? alphaBits : document.alphaMask);
            // Colour-space type 0 at tail + 16.
            for (int i = 0; i < 9; ++i)
                WriteLittle32(tail + 20 + 4 * i, static_cast<std::uint32_t>(document.endpoints[i]));
            for (int i = 0; i < 3; ++i)
                WriteLittle32(tail + 56 + 4 * i, document.gammas[i]);
        }
    }
    if (std::fseek(file, static_cast<long>(kFileHeaderBytes), SEEK_SET) != 0 ||
        !WriteAll(file, header, headerBytes))
        return -1;

    std::uint8_t fileHeader[kFileHeaderBytes] = {kBmpSignature[0], kBmpSignature[1]};
    WriteLittle32(fileHeader + 2, static_cast<std::uint32_t>(fileBytes));
    WriteLittle32(fileHeader + 10, static_cast<std::uint32_t>(dataOffset));
    if (std::fseek(file, 0, SEEK_SET) != 0 || !WriteAll(file, fileHeader, sizeof(fileHeader))) return -1;
    return 1;
}

}  // namespace qorv
