// Reads a QRV file into a document, checking every size against what the
// file can supply before memory is taken for it.
#include "framework/core/host_guards.h"
#include "qrv_document.h"
#include "qrv_file_layout.h"

#include <zlib.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <vector>

namespace qorv {

namespace {

// Deflate shrinks data by at most this factor, so a stream of C bytes never
// inflates to more than this many times C.
constexpr std::uint64_t kMaxInflateRatio = 1032;

bool ReadExactly(std::FILE* file, void* data, std::size_t size) {
    return std::fread(data, 1, size, file) == size;
}

// One record's zlib stream, inflated straight into the planes.
class PlaneInflater {
  public:
    PlaneInflater(std::FILE* file, std::uint32_t compressedBytes)
        : file_(file), remaining_(compressedBytes) {}
    PlaneInflater(const PlaneInflater&) = delete;
    PlaneInflater& operator=(const PlaneInflater&) = delete;
    ~PlaneInflater() {
        if (open_) inflateEnd(&stream_);
    }

    bool Open() {
        open_ = inflateInit(&stream_) == Z_OK;
        // The whole record in one read: the file holds it, as was checked.
        if (open_) input_.resize(remaining_);
        return open_;
    }

    // Fills a plane with the next samples of the stream, in host order.
    template <class T>
    bool Fill(PixelRowBuffer<T>& plane) {
        return ForEachRowRun(plane, [&](T* first, std::size_t count) {
            if (Inflate(reinterpret_cast<std::uint8_t*>(first), count * sizeof(T)) != Outcome::Filled)
                return false;
            auto* samples = reinterpret_cast<std::uint32_t*>(first);
            for (std::size_t i = 0; i < count * sizeof(T) / sizeof(std::uint32_t); ++i)
                samples[i] = SwapToBigEndian(samples[i]);
            return true;
        });
    }

    // True when the stream ends here, with no byte beyond the planes.
    bool EndsHere() {
        std::uint8_t extra = 0;
        return ended_ || Inflate(&extra, 1) == Outcome::Ended;
    }

  private:
    enum class Outcome { Filled, Ended, Failed };

    Outcome Inflate(std::uint8_t* out, std::size_t size) {
        stream_.next_out = out;
        stream_.avail_out = static_cast<uInt>(size);
        while (stream_.avail_out > 0) {
            if (ended_) return Outcome::Ended;
            if (stream_.avail_in == 0 && remaining_ > 0) {
                const std::size_t want = std::min<std::size_t>(remaining_, input_.size());
                if (!ReadExactly(file_, input_.data(), want)) return Outcome::Failed;
                remaining_ -= static_cast<std::uint32_t>(want);
                stream_.next_in = input_.data();
                stream_.avail_in = static_cast<uInt>(want);
            }
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                ended_ = true;
            else if (status != Z_OK)
                return Outcome::Failed;  // corrupt, or the record ran out first
        }
        return Outcome::Filled;
    }

    std::FILE* file_;
    std::uint32_t remaining_;
    z_stream stream_{};
    std::vector<std::uint8_t> input_;
    bool open_ = false;
    bool ended_ = false;
};

std::uint64_t FileSize(std::FILE* file) {
    struct stat facts {};
    return ::fstat(::fileno(file), &facts) == 0 && facts.st_size > 0
               ? static_cast<std::uint64_t>(facts.st_size)
               : 0;
}

// Reads one record into the image; -1 on any error.
int ReadRecord(QrvImage& image, std::FILE* file, std::uint64_t fileSize) {
    std::uint8_t header[kQrvRecordHeaderBytes];
    if (!ReadExactly(file, header, sizeof(header)) || header[0] > kQrvLastType) return -1;
    image.type = header[0];
    image.width = ReadBigEndian(header + 1, 2);
    image.height = ReadBigEndian(header + 3, 2);
    const std::uint32_t compressed = ReadBigEndian(header + 5, 4);

    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    const std::uint64_t raw = pixels * BytesPerPixel(image.type);
    const long position = std::ftell(file);
    if (position < 0 || raw > kQrvMaxRawBytes) return -1;
    if (compressed > fileSize - std::min<std::uint64_t>(fileSize, static_cast<std::uint64_t>(position)))
        return -1;
    if (compressed != 0 && raw > kMaxInflateRatio * compressed) return -1;

    if (!image.SizePlanes()) return -1;
    if (compressed == 0) {
        image.gray.Fill(0);
        image.colour.Fill({0, 0, 0});
        image.alpha.Fill(0);
        return 1;
    }
    PlaneInflater inflater(file, compressed);
    if (!inflater.Open()) return -1;
    const bool filled = IsGrayType(image.type) ? inflater.Fill(image.gray) : inflater.Fill(image.colour);
    if (!filled || (HasAlphaType(image.type) && !inflater.Fill(image.alpha))) return -1;
    return inflater.EndsHere() ? 1 : -1;
}

}  // namespace

int ReadQrvFile(QrvDocument& document, std::FILE* file, const char* path) {
    const std::uint64_t fileSize = FileSize(file);
    std::uint8_t header[kQrvHeaderBytes];
    if (!ReadExactly(file, header, sizeof(header))) return -1;
    if (std::memcmp(header, kQrvMagic, sizeof(kQrvMagic)) != 0) return -1;
    document.version = header[4];
    if (document.version != kQrvVersion) return -1;
    const std::uint32_t count = ReadBigEndian(header + 5, 2);
    if (kQrvHeaderBytes + std::uint64_t{4} * count > fileSize) return -1;
    if (document.SetImageCount(static_cast<int>(count)) == 0) return -1;

    char text[kQrvProgressTextSize];
    std::snprintf(text, sizeof(text), "Loading QRV file: %s", path);
    ProgressScope progress(Host(), HostCookieValue());
    progress.Begin(static_cast<int>(count), "Loading", text);
    progress.Abandon();  // the caller ends it once the file is closed

    std::vector<std::uint8_t> table(std::size_t{4} * count);
    if (!ReadExactly(file, table.data(), table.size())) return -1;
    auto seekRecord = [&](std::uint32_t i) {
        const std::uint32_t offset = ReadBigEndian(table.data() + std::size_t{4} * i, 4);
        return offset <= fileSize && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
    };
    // The images together must keep to the document's pixel limit before
    // memory is taken for any of them.
    DocumentPixels documentPixels;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t size[kQrvRecordSizeBytes];
        if (!seekRecord(i) || !ReadExactly(file, size, sizeof(size))) return -1;
        if (!documentPixels.Add(ReadBigEndian(size + 1, 2), ReadBigEndian(size + 3, 2))) return -1;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!seekRecord(i) || ReadRecord(document.images()[i], file, fileSize) != 1) return -1;
        if (!progress.Step()) return 0;
    }
    return 1;
}

}  // namespace qorv
