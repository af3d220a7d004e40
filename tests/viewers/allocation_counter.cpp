#include "tests/viewers/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace qorv::test {
namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCounted = false;
#else
constexpr bool kCounted = true;

// Each block carries its size in front of it, kept at the largest alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) return nullptr;
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = live += size;
    std::size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) {
    if (pointer == nullptr) return;
    void* block = static_cast<char*>(pointer) - kHeader;
    live -= *static_cast<std::size_t*>(block);
    std::free(block);
}
#endif

}  // namespace

bool AllocationsCounted() {
    return kCounted;
}
std::size_t LiveBytes() {
    return live.load();
}
std::size_t PeakBytes() {
    return peak.load();
}
void ResetPeakBytes() {
    peak = live.load();
}

}  // namespace qorv::test

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) {
    if (void* pointer = qorv::test::Allocate(size)) return pointer;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return qorv::test::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return qorv::test::Allocate(size);
}
void operator delete(void* pointer) noexcept {
    qorv::test::Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    qorv::test::Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    qorv::test::Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    qorv::test::Release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    qorv::test::Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    qorv::test::Release(pointer);
}
#endif
