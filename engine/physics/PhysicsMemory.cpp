// Bullet's allocation functions (btAlignedAllocSetCustom): free lists by size class in front of
// the system heap. Bullet's aligned allocator asks these for its blocks and aligns within them.
// No pooling allocator among the distribution's libraries plugs into Bullet's hook, and what it
// needs is small: a header naming each block's class, one free list per class, one lock.
#include "engine/physics/PhysicsMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LONGSHOT_PHYSICS_MEMORY_PASS_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LONGSHOT_PHYSICS_MEMORY_PASS_THROUGH 1
#endif
#endif

namespace engine {

namespace {

// Blocks of up to 1 KiB are kept, in classes 16 bytes apart; a larger one is a grown array,
// which Bullet keeps rather than frees in steady state.
constexpr std::size_t ClassStep = 16;
constexpr std::size_t ClassCount = 64;
constexpr std::size_t LargestKept = ClassStep * ClassCount;
// The header before each block: its class (ClassCount for a block of the system heap), padded
// so that the block keeps the system heap's 16-byte alignment.
constexpr std::size_t HeaderSize = 16;
// Freed blocks beyond this many bytes go back to the system heap: the working set of a busy
// level is far smaller, and a scene unloaded whole does not pin more than this.
constexpr std::size_t MaxKeptBytes = std::size_t{32} << 20;

struct FreeBlock {
    FreeBlock* next;
};

struct Heap {
    std::mutex lock;
    std::array<FreeBlock*, ClassCount> free{};
    std::size_t keptBytes = 0;
};

Heap& TheHeap() {
    static Heap* heap = new Heap;  // never destroyed: Bullet may free blocks during static destruction
    return *heap;
}

std::atomic<void (*)()> g_allocationHook{nullptr};
std::atomic<void (*)()> g_heapAllocationHook{nullptr};
std::atomic<std::uint64_t> g_heapAllocations{0};

void* FromSystem(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr) throw std::bad_alloc();
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void (*hook)() = g_heapAllocationHook.load(std::memory_order_relaxed)) hook();
    return block;
}

void* Allocate(std::size_t size) {
    if (void (*hook)() = g_allocationHook.load(std::memory_order_relaxed)) hook();
    const std::size_t wanted = size == 0 ? 1 : size;
#if !defined(LONGSHOT_PHYSICS_MEMORY_PASS_THROUGH)
    if (wanted <= LargestKept) {
        const std::size_t cls = (wanted - 1) / ClassStep;
        Heap& heap = TheHeap();
        {
            std::lock_guard<std::mutex> guard(heap.lock);
            if (FreeBlock* block = heap.free[cls]) {
                heap.free[cls] = block->next;
                heap.keptBytes -= (cls + 1) * ClassStep;
                return block;
            }
        }
        auto* raw = static_cast<unsigned char*>(FromSystem(HeaderSize + (cls + 1) * ClassStep));
        *reinterpret_cast<std::size_t*>(raw) = cls;
        return raw + HeaderSize;
    }
#endif
    auto* raw = static_cast<unsigned char*>(FromSystem(HeaderSize + wanted));
    *reinterpret_cast<std::size_t*>(raw) = ClassCount;
    return raw + HeaderSize;
}

void Free(void* block) {
    if (block == nullptr) return;
    unsigned char* raw = static_cast<unsigned char*>(block) - HeaderSize;
    const std::size_t cls = *reinterpret_cast<const std::size_t*>(raw);
    if (cls < ClassCount) {
        Heap& heap = TheHeap();
        std::lock_guard<std::mutex> guard(heap.lock);
        const std::size_t bytes = (cls + 1) * ClassStep;
        if (heap.keptBytes + bytes <= MaxKeptBytes) {
            auto* freed = static_cast<FreeBlock*>(block);
            freed->next = heap.free[cls];
            heap.free[cls] = freed;
            heap.keptBytes += bytes;
            return;
        }
    }
    std::free(raw);
}

}  // namespace

void PhysicsMemory::Install() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(Allocate, Free);
        return true;
    }();
    (void)installed;
}

void PhysicsMemory::SetAllocationHook(void (*hook)()) { g_allocationHook.store(hook, std::memory_order_relaxed); }

void PhysicsMemory::SetHeapAllocationHook(void (*hook)()) { g_heapAllocationHook.store(hook, std::memory_order_relaxed); }

std::uint64_t PhysicsMemory::HeapAllocations() { return g_heapAllocations.load(std::memory_order_relaxed); }

std::size_t PhysicsMemory::KeptBytes() {
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    return heap.keptBytes;
}

namespace {
// Before main: every block Bullet frees was taken here.
const bool g_installedAtStart = (PhysicsMemory::Install(), true);
}  // namespace

}  // namespace engine
