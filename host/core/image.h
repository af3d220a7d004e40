// The images that host services work on: planes that the host owns, and
// plug-in buffers that a plug-in lent through HostWrapBuffer.  Every live
// image is registered, so a handle that names nothing is refused instead of
// being followed.
#pragma once

#include <qorv/abi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qorv::host {

enum class PlaneKind { Colour, Mono, Index, Byte };

// Bytes of one pixel of a plane kind: three samples, one sample, one byte.
std::size_t PixelBytes(PlaneKind kind);

class HostImage {
  public:
    HostImage();
    HostImage(const HostImage&) = delete;
    HostImage& operator=(const HostImage&) = delete;
    virtual ~HostImage();

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // False when the image cannot hold pixels of this size: a plane of
    // another kind.  A wrapped buffer holds whatever it is asked for.
    virtual bool Holds(std::size_t pixelBytes) const = 0;
    // The address of a row, 0 <= row < Height(); null on failure.
    virtual void* AcquireRow(int row) = 0;
    virtual void ReleaseRow(int row) = 0;
    virtual bool Resize(int width, int height) = 0;

    ImageHandle handle() { return this; }
    // Rows locked through HostLock...Row and not yet unlocked.
    int LockedRows() const { return lockedRows_; }
    void CountLock(int delta) { lockedRows_ += delta; }

    // The registered image that a handle names, or null.
    static HostImage* FromHandle(ImageHandle handle);
    static std::size_t LiveCount();

  private:
    int lockedRows_ = 0;
};

// A plane owned by the host.
class Plane final : public HostImage {
  public:
    explicit Plane(PlaneKind kind, int width = 0, int height = 0);

    PlaneKind kind() const { return kind_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Holds(std::size_t pixelBytes) const override { return pixelBytes == PixelBytes(kind_); }
    void* AcquireRow(int row) override;
    void ReleaseRow(int) override {}
    bool Resize(int width, int height) override;

    template <class T>
    T* Row(int row) {
        return reinterpret_cast<T*>(AcquireRow(row));
    }
    template <class T>
    const T* Row(int row) const {
        return reinterpret_cast<const T*>(const_cast<Plane*>(this)->AcquireRow(row));
    }
    std::uint8_t* Data() { return data_.data(); }
    const std::uint8_t* Data() const { return data_.data(); }
    std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * PixelBytes(kind_); }
    bool operator==(const Plane& other) const {
        return kind_ == other.kind_ && width_ == other.width_ && height_ == other.height_ &&
               data_ == other.data_;
    }

  private:
    PlaneKind kind_;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> data_;
};

// A plug-in buffer reached through its four callbacks.
class WrappedImage final : public HostImage {
  public:
    WrappedImage(void* buffer, GetBufferSizeFn size, GetRowAddressFn row, ReleaseRowFn release,
                 ResizeBufferFn resize);

    int Width() const override;
    int Height() const override;
    bool Holds(std::size_t) const override { return true; }
    void* AcquireRow(int row) override;
    void ReleaseRow(int row) override;
    bool Resize(int width, int height) override;

  private:
    void* buffer_;
    GetBufferSizeFn size_;
    GetRowAddressFn row_;
    ReleaseRowFn release_;
    ResizeBufferFn resize_;
};

// Whether a size is one that an image may take: not negative and within the
// document pixel limit.
bool AcceptableSize(int width, int height);

}  // namespace qorv::host
