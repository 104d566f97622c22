// Routine frames are small and made again and again by the same few routines, so they are
// kept by size class and reused rather than given back to the heap.
#include <array>
#include <cstddef>
#include <new>

#include "engine/time/Routine.h"

#if defined(__SANITIZE_ADDRESS__)
#define LONGSHOT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LONGSHOT_POOL_ASAN 1
#endif
#endif
#if defined(LONGSHOT_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace engine::detail {

namespace {

constexpr std::size_t Granule = 64;     // bytes per size class step
constexpr std::size_t ClassCount = 64;  // so frames of up to 4 KiB are pooled

struct FreeFrame {
    FreeFrame* next;
};

void Poison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(LONGSHOT_POOL_ASAN)
    ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

void Unpoison([[maybe_unused]] void* p, [[maybe_unused]] std::size_t n) {
#if defined(LONGSHOT_POOL_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / Granule; }

/// One thread's free frames, a list per size class. Trivially destructible, so it can be
/// used to the thread's very end (a world destroyed after the closer below still frees its
/// routines' frames: they then go straight back to the heap).
struct PoolState {
    std::array<FreeFrame*, ClassCount> heads;
    bool closed;
};
thread_local PoolState t_pool{};

/// Gives the kept frames back to the heap when the thread ends.
struct PoolCloser {
    PoolCloser() = default;
    PoolCloser(const PoolCloser&) = delete;
    PoolCloser& operator=(const PoolCloser&) = delete;
    ~PoolCloser() {
        t_pool.closed = true;
        for (FreeFrame*& head : t_pool.heads) {
            while (head != nullptr) {
                Unpoison(head, sizeof(FreeFrame));
                FreeFrame* next = head->next;
                ::operator delete(static_cast<void*>(head));
                head = next;
            }
        }
    }
};
thread_local PoolCloser t_closer;

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    const std::size_t index = ClassOf(size);
    if (index >= ClassCount || t_pool.closed) return ::operator new(size);
    (void)&t_closer;  // made on first use, so the thread's kept frames are freed at its end
    FreeFrame* head = t_pool.heads[index];
    if (head == nullptr) return ::operator new((index + 1) * Granule);
    Unpoison(head, (index + 1) * Granule);
    t_pool.heads[index] = head->next;
    return head;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
    const std::size_t index = ClassOf(size);
    if (index >= ClassCount || t_pool.closed) {
        ::operator delete(frame);
        return;
    }
    auto* node = static_cast<FreeFrame*>(frame);
    node->next = t_pool.heads[index];
    t_pool.heads[index] = node;
    // A frame waiting here is off limits, as freed memory is: a stale coroutine handle
    // touching it is caught under the address sanitiser.
    Poison(reinterpret_cast<unsigned char*>(frame) + sizeof(FreeFrame), (index + 1) * Granule - sizeof(FreeFrame));
}

}  // namespace engine::detail
