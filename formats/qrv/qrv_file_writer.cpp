// Writes a document as a QRV file.  Everything the fields cannot hold is
// refused before the first byte is written.
#include "framework/core/host_guards.h"
#include "qrv_document.h"
#include "qrv_file_layout.h"
#include "qrv_limits.h"

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace qorv {

namespace {

bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// True when every image fits the layout and holds its pixels.
bool Writable(const std::vector<QrvImage>& images) {
    if (QrvCountRefusal(images.size()) != nullptr) return false;
    for (const QrvImage& image : images)
        if (QrvImageRefusal(image.width, image.height, image.type) != nullptr || !image.HoldsPixels())
            return false;
    return true;
}

// One record's zlib stream, deflated from the planes straight to the file.
class PlaneDeflater {
  public:
    explicit PlaneDeflater(std::FILE* file)
        : file_(file), staging_(kQrvChunkBytes / sizeof(std::uint32_t)), output_(kQrvChunkBytes) {}
    PlaneDeflater(const PlaneDeflater&) = delete;
    PlaneDeflater& operator=(const PlaneDeflater&) = delete;
    ~PlaneDeflater() {
        if (open_) deflateEnd(&stream_);
    }

    bool Open() { return open_ = deflateInit(&stream_, Z_DEFAULT_COMPRESSION) == Z_OK; }

    // Adds a plane's samples, big-endian.
    template <class T>
    bool Add(PixelRowBuffer<T>& plane) {
        return ForEachRowRun(plane, [&](T* first, std::size_t count) {
            const auto* samples = reinterpret_cast<const std::uint32_t*>(first);
            std::size_t left = count * sizeof(T) / sizeof(std::uint32_t);
            while (left > 0) {
                const std::size_t piece = std::min(left, staging_.size());
                for (std::size_t i = 0; i < piece; ++i)
                    staging_[i] = SwapToBigEndian(samples[i]);
                if (!Deflate(staging_.data(), piece * sizeof(std::uint32_t), Z_NO_FLUSH)) return false;
                samples += piece;
                left -= piece;
            }
            return true;
        });
    }

    bool Finish() { return Deflate(nullptr, 0, Z_FINISH); }
    std::uint64_t written() const { return written_; }

  private:
    bool Deflate(const std::uint32_t* data, std::size_t size, int flush) {
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<std::uint32_t*>(data));
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            stream_.next_out = output_.data();
            stream_.avail_out = static_cast<uInt>(output_.size());
            const int status = deflate(&stream_, flush);
            if (status == Z_STREAM_ERROR) return false;
            const std::size_t produced = output_.size() - stream_.avail_out;
            if (!WriteAll(file_, output_.data(), produced)) return false;
            written_ += produced;
            if (flush == Z_FINISH ? status == Z_STREAM_END : stream_.avail_in == 0 && stream_.avail_out > 0)
                return true;
        }
    }

    std::FILE* file_;
    z_stream stream_{};
    std::vector<std::uint32_t> staging_;
    std::vector<std::uint8_t> output_;
    std::uint64_t written_ = 0;
    bool open_ = false;
};

// Writes one record at the current position; -1 on any error.
int WriteRecord(QrvImage& image, std::FILE* file) {
    std::uint8_t header[kQrvRecordHeaderBytes] = {};
    header[0] = static_cast<std::uint8_t>(image.type);
    WriteBigEndian(header + 1, image.width, 2);
    WriteBigEndian(header + 3, image.height, 2);
    const long sizePosition = std::ftell(file) + 5;
    if (sizePosition < 5 || !WriteAll(file, header, sizeof(header))) return -1;
    if (image.width == 0 || image.height == 0) return 1;  // no data, compressed size 0

    PlaneDeflater deflater(file);
    if (!deflater.Open()) return -1;
    const bool added = IsGrayType(image.type) ? deflater.Add(image.gray) : deflater.Add(image.colour);
    if (!added || (HasAlphaType(image.type) && !deflater.Add(image.alpha)) || !deflater.Finish()) return -1;
    if (deflater.written() > kQrvMaxRawBytes) return -1;

    // The compressed size is known only now: fill it in, then go on at the end.
    std::uint8_t size[4];
    WriteBigEndian(size, static_cast<std::uint32_t>(deflater.written()), 4);
    if (std::fseek(file, sizePosition, SEEK_SET) != 0 || !WriteAll(file, size, sizeof(size))) return -1;
    return std::fseek(file, 0, SEEK_END) == 0 ? 1 : -1;
}

}  // namespace

int WriteQrvFile(QrvDocument& document, std::FILE* file, const char* path) {
    std::vector<QrvImage>& images = document.images();
    if (!Writable(images)) return -1;
    const auto count = static_cast<std::uint32_t>(images.size());
    std::uint8_t header[kQrvHeaderBytes];
    std::memcpy(header, kQrvMagic, sizeof(kQrvMagic));
    header[4] = static_cast<std::uint8_t>(document.version);
    WriteBigEndian(header + 5, count, 2);
    if (!WriteAll(file, header, sizeof(header))) return -1;

    char text[kQrvProgressTextSize];
    std::snprintf(text, sizeof(text), "Saving QRV file: %s", path);
    ProgressScope progress(Host(), HostCookieValue());
    progress.Begin(static_cast<int>(count), "Saving", text);
    progress.Abandon();  // the caller ends it once the file is closed

    const long tablePosition = std::ftell(file);
    std::vector<std::uint8_t> table(std::size_t{4} * count, 0);
    if (tablePosition < 0 || !WriteAll(file, table.data(), table.size())) return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const long offset = std::ftell(file);
        if (offset < 0 || static_cast<std::uint64_t>(offset) > kQrvMaxRawBytes) return -1;
        WriteBigEndian(table.data() + std::size_t{4} * i, static_cast<std::uint32_t>(offset), 4);
        if (WriteRecord(images[i], file) != 1) return -1;
        if (!progress.Step()) return 0;
    }
    if (std::fseek(file, tablePosition, SEEK_SET) != 0) return -1;
    return WriteAll(file, table.data(), table.size()) ? 1 : -1;
}

}  // namespace qorv
