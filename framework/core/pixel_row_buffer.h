// PixelRowBuffer: an image owned by a plug-in, kept row by row in blocks of
// about 256 KiB so that no image needs one large allocation, and lent to the
// host through four callbacks.
#pragma once

#include <qorv/abi.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace qorv {

struct RgbSample {
    Sample red, green, blue;
};
struct RgbByte {
    std::uint8_t red, green, blue;
};
static_assert(sizeof(RgbSample) == 12 && sizeof(RgbByte) == 3, "pixels are packed");

inline constexpr std::size_t kRowBlockBytes = 262144;

template <class T>
class PixelRowBuffer {
  public:
    // Elements per block: 65536 samples, 32768 doubles, 16384 complex values,
    // 21845 colour pixels, 262144 bytes, 87381 byte triples.
    static constexpr std::uint32_t kBlockElements = kRowBlockBytes / sizeof(T);

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    int RowsPerBlock() const { return rowsPerBlock_; }
    std::size_t BlockCount() const { return blocks_.size(); }

    // Sizes the buffer; the content afterwards is undefined except that new
    // elements are zero, and a buffer of no columns holds no block.  A size
    // past the image pixel limit is refused and changes nothing; on a failed
    // allocation the buffer is left empty.  Both return false.
    bool Resize(std::uint32_t width, std::uint32_t height) {
        if (static_cast<std::uint64_t>(width) * height > static_cast<std::uint64_t>(kMaxImagePixels))
            return false;
        try {
            const int rowsPerBlock =
                width == 0 ? 1 : static_cast<int>(std::max<std::uint32_t>(1, kBlockElements / width));
            // An image without pixels takes no memory per row: a height
            // alone, from a file or a field, must not cost a block per row.
            const std::size_t blockCount =
                width == 0 ? 0 : (std::size_t{height} + rowsPerBlock - 1) / rowsPerBlock;
            rowsPerBlock_ = rowsPerBlock;
            blocks_.resize(blockCount);
            for (std::size_t block = 0; block < blockCount; ++block) {
                const bool last = block + 1 == blockCount;
                const std::size_t rows =
                    last ? height - static_cast<std::size_t>(rowsPerBlock) * (blockCount - 1) : rowsPerBlock;
                blocks_[block].Resize(rows * width);
            }
            width_ = width;
            height_ = height;
            return true;
        } catch (const std::exception&) {
            Clear();
            return false;
        }
    }

    void Clear() {
        blocks_.clear();
        blocks_.shrink_to_fit();
        width_ = height_ = 0;
        rowsPerBlock_ = 1;
    }

    // Row i, 0 <= i < Height(); null for an empty buffer.
    T* Row(std::uint32_t row) {
        if (width_ == 0 || height_ == 0) return nullptr;
        return blocks_[row / rowsPerBlock_].data() + std::size_t{width_} * (row % rowsPerBlock_);
    }
    const T* Row(std::uint32_t row) const { return const_cast<PixelRowBuffer*>(this)->Row(row); }

    void Fill(const T& value) {
        for (auto& block : blocks_)
            std::fill(block.begin(), block.end(), value);
    }

    // Copies a packed image, row 0 first, into the rows.
    void LoadRows(const T* source) {
        if (width_ == 0) return;
        for (std::uint32_t row = 0; row < height_; ++row, source += width_)
            std::copy_n(source, width_, Row(row));
    }

  private:
    // One block of rows, kept as std::vector keeps its elements, except that
    // new elements are cleared with one memset: a vector value-initialises
    // them one by one, which for pixels of three or twelve bytes is a loop
    // many times slower.
    class Block {
      public:
        Block() = default;
        Block(const Block& other) { *this = other; }
        Block& operator=(const Block& other) {
            if (this != &other) {
                Resize(0);
                Resize(other.size_);
                std::copy_n(other.data(), other.size_, data());
            }
            return *this;
        }
        Block(Block&&) noexcept = default;
        Block& operator=(Block&&) noexcept = default;

        T* data() { return elements_.get(); }
        const T* data() const { return elements_.get(); }
        T* begin() { return data(); }
        T* end() { return data() + size_; }

        // The first elements stay; new ones are zero.
        void Resize(std::size_t size) {
            if (size > capacity_) {
                auto grown = std::make_unique_for_overwrite<T[]>(size);
                std::copy_n(elements_.get(), size_, grown.get());
                elements_ = std::move(grown);
                capacity_ = size;
            }
            if (size > size_) Clear(data() + size_, size - size_);
            size_ = size;
        }

      private:
        // Every element type here is made of integers and floating-point
        // numbers, whose zero is all bits clear.
        static void Clear(T* elements, std::size_t count) {
            if constexpr (std::is_trivially_copyable_v<T>)
                std::memset(static_cast<void*>(elements), 0, count * sizeof(T));
            else
                std::fill_n(elements, count, T{});
        }

        std::unique_ptr<T[]> elements_;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    int rowsPerBlock_ = 1;
    std::vector<Block> blocks_;
};

// The callbacks handed to HostWrapBuffer along with the buffer's address.
template <class T>
struct BufferCallbacks {
    static int GetBufferSize(void* buffer, int* width, int* height) {
        if (buffer == nullptr) return 0;
        const auto* self = static_cast<const PixelRowBuffer<T>*>(buffer);
        *width = static_cast<int>(self->Width());
        *height = static_cast<int>(self->Height());
        return 1;
    }
    static void* GetRowAddress(void* buffer, int row) {
        if (buffer == nullptr) return nullptr;
        return static_cast<PixelRowBuffer<T>*>(buffer)->Row(static_cast<std::uint32_t>(row));
    }
    // A row's address stays valid until the next resize, so there is nothing
    // to release.
    static void ReleaseRow(void*, int) {}
    static int ResizeBuffer(void* buffer, int width, int height) {
        if (buffer == nullptr || width < 0 || height < 0) return 0;
        return static_cast<PixelRowBuffer<T>*>(buffer)->Resize(static_cast<std::uint32_t>(width),
                                                               static_cast<std::uint32_t>(height))
                   ? 1
                   : 0;
    }
};

}  // namespace qorv
