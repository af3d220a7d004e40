// Reads a bitmap file into a document.  Every size is checked, in 64 bits,
// against the pixel limit and the bytes that the file can supply before
// memory is taken for it.
#include "bmp_document.h"
#include "bmp_file_layout.h"

#include <sys/stat.h>

#include <cstring>
#include <new>
#include <vector>

namespace qorv {

namespace {

bool ReadExactly(std::FILE* file, void* data, std::size_t size) {
    return std::fread(data, 1, size, file) == size;
}

std::uint64_t FileSize(std::FILE* file) {
    struct stat facts {};
    return ::fstat(::fileno(file), &facts) == 0 && facts.st_size > 0
               ? static_cast<std::uint64_t>(facts.st_size)
               : 0;
}

// Bytes of the file from the current position to its end.
std::uint64_t BytesLeft(std::FILE* file, std::uint64_t fileSize) {
    const long position = std::ftell(file);
    return position < 0 || static_cast<std::uint64_t>(position) > fileSize
               ? 0
               : fileSize - static_cast<std::uint64_t>(position);
}

// One bit field of a pixel as a byte whose highest bit is the field's.
struct FieldDecoder {
    std::uint32_t mask;
    int shift;
    explicit FieldDecoder(std::uint32_t fieldMask) : mask(fieldMask), shift(FieldShift(fieldMask)) {}
    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t field = pixel & mask;
        return static_cast<std::uint8_t>(shift >= 0 ? field >> shift : field << -shift);
    }
};

// A row of 1, 4 or 8 bits a pixel as palette indices.
void DecodeIndexRow(const BmpDocument& document, const std::uint8_t* bytes, std::uint8_t* indices) {
    const std::uint32_t width = document.width;
    switch (document.bitsPerPixel) {
        case 1:
            for (std::uint32_t x = 0; x < width; ++x)
                indices[x] = (bytes[x / 8] >> (7 - x % 8)) & 1;
            break;
        case 4:
            for (std::uint32_t x = 0; x < width; ++x)
                indices[x] = x % 2 == 0 ? bytes[x / 2] >> 4 : bytes[x / 2] & 0x0F;
            break;
        default:
            std::memcpy(indices, bytes, width);
    }
}

// A row of 16, 24 or 32 bits a pixel as colours.
void DecodePixelRow(const BmpDocument& document, const std::uint8_t* bytes, const BitFieldMasks& masks,
                    BmpRgb* pixels) {
    const std::uint32_t width = document.width;
    switch (document.bitsPerPixel) {
        case 24:
            for (std::uint32_t x = 0; x < width; ++x, bytes += 3)
                pixels[x] = {bytes[2], bytes[1], bytes[0]};
            break;
        default: {
            const FieldDecoder red(masks.red), green(masks.green), blue(masks.blue);
            const bool wide = document.bitsPerPixel == 32;
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = wide ? ReadLittle32(bytes + 4 * x) : ReadLittle16(bytes + 2 * x);
                pixels[x] = {red(pixel), green(pixel), blue(pixel)};
            }
        }
    }
}

// Uncompressed rows, which the caller has found the file to hold.
int ReadRows(BmpDocument& document, std::FILE* file, const BitFieldMasks& masks) {
    std::vector<std::uint8_t> row(PaddedRowBytes(document.width, document.bitsPerPixel));
    const bool palette = document.bitsPerPixel <= 8;
    for (std::uint32_t stored = 0; stored < document.height; ++stored) {
        if (!ReadExactly(file, row.data(), row.size())) return -1;
        const std::uint32_t y = document.topDown ? stored : document.height - 1 - stored;
        if (palette)
            DecodeIndexRow(document, row.data(), document.indexImage.Row(y));
        else
            DecodePixelRow(document, row.data(), masks, document.rgbImage.Row(y));
    }
    return 1;
}

// Run-length data: byte pairs of runs, absolute runs, line ends, deltas and
// the end of the bitmap; rows run bottom-up.
int ReadRunLengthData(BmpDocument& document, std::FILE* file) {
    const bool fourBit = document.bitsPerPixel == 4;
    const std::int64_t width = document.width;
    const std::int64_t height = document.height;
    std::int64_t row = 0;  // stored row, the bottom one first
    std::int64_t column = 0;
    // A pixel past the right edge or above the top row ends the read: the
    // stream does not describe this image.
    auto place = [&](std::uint8_t index) {
        if (row < 0 || row >= height || column >= width) return false;
        document.indexImage.Row(static_cast<std::uint32_t>(height - 1 - row))[column] = index;
        ++column;
        return true;
    };
    for (;;) {
        const int first = std::getc(file);
        const int second = std::getc(file);
        if (first == EOF || second == EOF) return -1;
        if (first > 0) {
            for (int i = 0; i < first; ++i) {
                const auto index = static_cast<std::uint8_t>(!fourBit     ? second
                                                             : i % 2 == 0 ? second >> 4
                                                                          : second & 0x0F);
                if (!place(index)) return -1;
            }
            continue;
        }
        switch (second) {
            case 0:  // end of line
                column = 0;
                ++row;
                break;
            case 1:  // end of bitmap
                return 1;
            case 2: {  // delta
                const int right = std::getc(file);
                const int up = std::getc(file);
                if (right == EOF || up == EOF) return -1;
                column += right;
                row += up;
                break;
            }
            default: {  // absolute run
                const int count = second;
                const int bytes = fourBit ? (count + 1) / 2 : count;
                for (int i = 0; i < bytes; ++i) {
                    const int value = std::getc(file);
                    if (value == EOF) return -1;
                    if (!fourBit) {
                        if (!place(static_cast<std::uint8_t>(value))) return -1;
                    } else {
                        if (!place(static_cast<std::uint8_t>(value >> 4))) return -1;
                        if (2 * i + 1 < count && !place(static_cast<std::uint8_t>(value & 0x0F))) return -1;
                    }
                }
                if (bytes % 2 == 1 && std::getc(file) == EOF) return -1;
            }
        }
    }
}

}  // namespace

BitFieldMasks PixelMasks(const BmpDocument& document) {
    const BitFieldMasks own{document.redMask, document.greenMask, document.blueMask};
    const bool fileMasks = document.headerType == kWindows95 || document.headerType == kWindows31;
    if (document.compression == kBmpBitFields && fileMasks) return own;
    const bool anyMask = (own.red | own.green | own.blue) != 0;
    if (document.headerType == kWindows95 && anyMask) return own;
    return DefaultMasks(document.bitsPerPixel);
}

bool HasBmpSignature(std::FILE* file) {
    std::uint8_t signature[2];
    return ReadExactly(file, signature, sizeof(signature)) && std::memcmp(signature, kBmpSignature, 2) == 0;
}

int ReadBmpFile(BmpDocument& document, std::FILE* file) {
    const std::uint64_t fileSize = FileSize(file);
    std::uint8_t fileHeader[kFileHeaderBytes];
    if (!ReadExactly(file, fileHeader, sizeof(fileHeader)) || std::memcmp(fileHeader, kBmpSignature, 2) != 0)
        return -1;
    const std::uint32_t dataOffset = ReadLittle32(fileHeader + 10);

    std::uint8_t sizeField[4];
    if (!ReadExactly(file, sizeField, sizeof(sizeField))) return -1;
    const std::uint32_t headerBytes = ReadLittle32(sizeField);
    int headerType = -1;
    for (int type = 0; type < kBmpHeaderTypeCount; ++type)
        if (kHeaderBytes[type] == headerBytes) headerType = type;
    if (headerType < 0) return -1;
    document.headerType = headerType;

    if (headerType == kOs2v1) {
        std::uint8_t core[kCoreHeaderBytes - 4];
        if (!ReadExactly(file, core, sizeof(core)) || ReadLittle16(core + 4) != kPlanes) return -1;
        document.topDown = false;
        document.width = ReadLittle16(core);
        document.height = ReadLittle16(core + 2);
        document.bitsPerPixel = ReadLittle16(core + 6);
        if (!IsBmpDepth(document.bitsPerPixel) || document.bitsPerPixel == 16 || document.bitsPerPixel == 32)
            return -1;
    } else {
        std::uint8_t info[kInfoHeaderBytes - 4];
        if (!ReadExactly(file, info, sizeof(info)) || ReadLittle16(info + 8) != kPlanes) return -1;
        const auto width = static_cast<std::int32_t>(ReadLittle32(info));
        const auto height = static_cast<std::int32_t>(ReadLittle32(info + 4));
        if (width < 0) return -1;
        document.width = static_cast<std::uint32_t>(width);
        document.topDown = height < 0;
        document.height =
            height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
        document.bitsPerPixel = ReadLittle16(info + 10);
        document.compression = ReadLittle32(info + 12);
        document.xPelsPerMeter = static_cast<std::int32_t>(ReadLittle32(info + 20));
        document.yPelsPerMeter = static_cast<std::int32_t>(ReadLittle32(info + 24));
        document.coloursUsed = ReadLittle32(info + 28);
        document.coloursImportant = ReadLittle32(info + 32);
        if (headerType == kWindows95) {
            std::uint8_t tail[kWin95TailBytes];
            if (!ReadExactly(file, tail, sizeof(tail))) return -1;
            document.redMask = ReadLittle32(tail);
            document.greenMask = ReadLittle32(tail + 4);
            document.blueMask = ReadLittle32(tail + 8);
            document.alphaMask = ReadLittle32(tail + 12);
            for (int i = 0; i < 9; ++i)
                document.endpoints[i] = static_cast<std::int32_t>(ReadLittle32(tail + 20 + 4 * i));
            for (int i = 0; i < 3; ++i)
                document.gammas[i] = ReadLittle32(tail + 56 + 4 * i);
        } else {
            document.redMask = kDefaultRedMask;
            document.greenMask = kDefaultGreenMask;
            document.blueMask = kDefaultBlueMask;
        }
        if (!IsBmpDepth(document.bitsPerPixel)) return -1;
        if (document.topDown && document.compression != kBmpRgb && document.compression != kBmpBitFields)
            return -1;
        if (document.compression == kBmpBitFields && document.bitsPerPixel != 16 &&
            document.bitsPerPixel != 32)
            return -1;
    }
    // An image without pixels holds no picture, while a buffer of no columns
    // still takes a block for each of its rows: a height from the file then
    // costs memory that no byte of the file pays for.
    if (document.width == 0 || document.height == 0) return -1;
    if (!WithinPixelLimit(document.width, document.height)) return -1;

    if (std::fseek(file, static_cast<long>(kFileHeaderBytes) + headerBytes, SEEK_SET) != 0) return -1;
    if (headerType == kWindows31 && document.compression == kBmpBitFields) {
        std::uint8_t masks[kMaskRecordBytes];
        if (!ReadExactly(file, masks, sizeof(masks))) return -1;
        document.redMask = ReadLittle32(masks);
        document.greenMask = ReadLittle32(masks + 4);
        document.blueMask = ReadLittle32(masks + 8);
    }
    const BitFieldMasks masks = PixelMasks(document);

    const std::uint64_t entries =
        document.coloursUsed != 0 ? document.coloursUsed : ColourCount(document.bitsPerPixel);
    const std::uint32_t entryBytes = headerType == kOs2v1 ? 3 : 4;
    if (entries * entryBytes > BytesLeft(file, fileSize)) return -1;
    std::vector<std::uint8_t> paletteBytes(entries * entryBytes);
    if (!ReadExactly(file, paletteBytes.data(), paletteBytes.size())) return -1;
    document.palette.resize(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = paletteBytes.data() + i * entryBytes;
        document.palette[i] = {entry[2], entry[1], entry[0]};
    }

    if (dataOffset > fileSize || std::fseek(file, static_cast<long>(dataOffset), SEEK_SET) != 0) return -1;
    const bool runLength = (document.bitsPerPixel == 8 && document.compression == kBmpRle8) ||
                           (document.bitsPerPixel == 4 && document.compression == kBmpRle4);
    // Uncompressed rows must all be in the file before memory is taken for
    // them; a few bytes of run-length data may rightly stand for a large
    // image, which the pixel limit bounds.
    if (!runLength &&
        PaddedRowBytes(document.width, document.bitsPerPixel) * document.height > fileSize - dataOffset)
        return -1;
    const bool indexed = document.bitsPerPixel <= 8;
    if (indexed) {
        if (!document.indexImage.Resize(document.width, document.height)) throw std::bad_alloc();
        document.indexImage.Fill(0);
    } else if (!document.rgbImage.Resize(document.width, document.height)) {
        throw std::bad_alloc();
    }
    const int result = runLength ? ReadRunLengthData(document, file) : ReadRows(document, file, masks);
    if (result != 1) return -1;
    document.indexHeld = indexed;
    document.rgbHeld = !indexed;
    return 1;
}

}  // namespace qorv
