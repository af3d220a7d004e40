// Scope guards for what a plug-in borrows from the host: a locked row, a
// buffer wrapped as a host image, and a progress display.  Each gives its
// resource back on every way out of the scope.
#pragma once

#include "framework/core/host_services.h"
#include "framework/core/pixel_row_buffer.h"

#include <cstdint>
#include <utility>

namespace qorv {

// One row of a host image, locked for writing and reading.
template <class T>
class LockedRow {
  public:
    using LockFn = int (*)(ImageHandle, int, T**);

    LockedRow(const HostServices& host, LockFn lock, ImageHandle image, int row)
        : host_(&host), image_(image), row_(row) {
        if (lock == nullptr || lock(image, row, &data_) == 0) data_ = nullptr;
    }
    LockedRow(LockedRow&& other) noexcept
        : host_(other.host_),
          image_(other.image_),
          row_(other.row_),
          data_(std::exchange(other.data_, nullptr)) {}
    LockedRow(const LockedRow&) = delete;
    LockedRow& operator=(const LockedRow&) = delete;
    LockedRow& operator=(LockedRow&&) = delete;
    ~LockedRow() { Unlock(); }

    explicit operator bool() const { return data_ != nullptr; }
    T* get() const { return data_; }
    T& operator[](std::size_t index) const { return data_[index]; }

    void Unlock() {
        if (data_ != nullptr && host_->unlockRow != nullptr) host_->unlockRow(image_, row_);
        data_ = nullptr;
    }

  private:
    const HostServices* host_;
    ImageHandle image_;
    int row_;
    T* data_ = nullptr;
};

inline LockedRow<Sample> LockMonoRow(const HostServices& host, ImageHandle image, int row) {
    return {host, host.lockMonoRow, image, row};
}
// Three samples per pixel: red, green, blue.
inline LockedRow<Sample> LockColorRow(const HostServices& host, ImageHandle image, int row) {
    return {host, host.lockColorRow, image, row};
}
inline LockedRow<std::uint8_t> LockIndexRow(const HostServices& host, ImageHandle image, int row) {
    return {host, host.lockIndexRow, image, row};
}
inline LockedRow<std::uint8_t> LockByteRow(const HostServices& host, ImageHandle image, int row) {
    return {host, host.lockByteRow, image, row};
}

// The size of a host image; false when the host cannot tell it.
struct ImageSize {
    int width = 0;
    int height = 0;
};
inline bool GetImageSize(const HostServices& host, ImageHandle image, ImageSize& size) {
    return host.getImageSize != nullptr && host.getImageSize(image, &size.width, &size.height) != 0;
}

// A plug-in buffer lent to the host as an image for the guard's lifetime.
// The wrapper is released on every path, also when wrapping failed.
template <class T>
class WrappedBuffer {
  public:
    explicit WrappedBuffer(const HostServices& host) : host_(&host), buffer_(&own_) { Wrap(); }
    // Lends a buffer that outlives the guard, so that its storage, once
    // taken, serves later wrappings too.
    WrappedBuffer(const HostServices& host, PixelRowBuffer<T>& buffer) : host_(&host), buffer_(&buffer) {
        Wrap();
    }
    WrappedBuffer(const WrappedBuffer&) = delete;
    WrappedBuffer& operator=(const WrappedBuffer&) = delete;
    ~WrappedBuffer() {
        if (host_->releaseWrapper != nullptr) host_->releaseWrapper(handle_);
    }

    bool ok() const { return wrapped_; }
    ImageHandle handle() const { return handle_; }
    PixelRowBuffer<T>& buffer() { return *buffer_; }
    const PixelRowBuffer<T>& buffer() const { return *buffer_; }

  private:
    void Wrap() {
        if (host_->wrapBuffer != nullptr) {
            wrapped_ = host_->wrapBuffer(buffer_, BufferCallbacks<T>::GetBufferSize,
                                         BufferCallbacks<T>::GetRowAddress, BufferCallbacks<T>::ReleaseRow,
                                         BufferCallbacks<T>::ResizeBuffer, &handle_) != 0;
        }
    }

    const HostServices* host_;
    PixelRowBuffer<T> own_;  // outlives the wrapper: released in the destructor body
    PixelRowBuffer<T>* buffer_;
    ImageHandle handle_ = nullptr;
    bool wrapped_ = false;
};

// The host's progress display.  Ends the progress when the scope closes,
// unless End or Abandon came first.
class ProgressScope {
  public:
    ProgressScope(const HostServices& host, HostCookie cookie) : host_(&host), cookie_(cookie) {}
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    ~ProgressScope() { End(); }

    void Begin(int steps, const char* caption, const char* text) {
        if (host_->progress != nullptr) host_->progress(cookie_, kProgressBegin, steps, caption, text);
        open_ = true;
    }
    // One step; false when the user cancelled.
    bool Step() {
        return host_->progress == nullptr ||
               host_->progress(cookie_, kProgressStep, 1, nullptr, nullptr) == 1;
    }
    void End() {
        if (open_ && host_->progress != nullptr) host_->progress(cookie_, kProgressEnd, 0, nullptr, nullptr);
        open_ = false;
    }
    // Leaves the progress without its end notice.
    void Abandon() { open_ = false; }

  private:
    const HostServices* host_;
    HostCookie cookie_;
    bool open_ = false;
};

}  // namespace qorv
