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
#define LONGSHOT_PHYSICS_MEMORY_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LONGSHOT_PHYSICS_MEMORY_POISON 1
#endif
#endif

#if defined(LONGSHOT_PHYSICS_MEMORY_POISON)
#include <sanitizer/asan_interface.h>
#define LONGSHOT_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define LONGSHOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define LONGSHOT_POISON(p, n) ((void)(p), (void)(n))
#define LONGSHOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

// Blocks of up to 1 KiB are kept, in classes 16 bytes apart; a larger one is a grown array,
// which Bullet keeps rather than frees in steady state.
constexpr std::size_t ClassStep = 16;
constexpr std::size_t ClassCount = 64;
constexpr std::size_t LargestKept = ClassStep * ClassCount;
// The header before each block: its class (ClassCount for a block of the system heap) and,
// while it is kept, the next kept block of its class; 16 bytes, so that the block keeps the
// system heap's 16-byte alignment. The link lives here rather than in the block so that a
// kept block can stay poisoned (and the leak checker still finds every kept block).
struct Header {
    std::size_t cls;
    Header* next;
};
constexpr std::size_t HeaderSize = 16;
static_assert(sizeof(Header) <= HeaderSize, "the header fits before the block");
// Freed blocks beyond this many bytes go back to the system heap: the working set of a busy
// level is far smaller, and a scene unloaded whole does not pin more than this.
constexpr std::size_t MaxKeptBytes = std::size_t{32} << 20;

struct Heap {
    std::mutex lock;
    std::array<Header*, ClassCount> free{};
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
    if (wanted <= LargestKept) {
        const std::size_t cls = (wanted - 1) / ClassStep;
        Heap& heap = TheHeap();
        {
            std::lock_guard<std::mutex> guard(heap.lock);
            if (Header* kept = heap.free[cls]) {
                heap.free[cls] = kept->next;
                heap.keptBytes -= (cls + 1) * ClassStep;
                kept->next = nullptr;
                unsigned char* block = reinterpret_cast<unsigned char*>(kept) + HeaderSize;
                LONGSHOT_UNPOISON(block, (cls + 1) * ClassStep);
                return block;
            }
        }
        auto* header = static_cast<Header*>(FromSystem(HeaderSize + (cls + 1) * ClassStep));
        header->cls = cls;
        header->next = nullptr;
        return reinterpret_cast<unsigned char*>(header) + HeaderSize;
    }
    auto* header = static_cast<Header*>(FromSystem(HeaderSize + wanted));
    header->cls = ClassCount;
    header->next = nullptr;
    return reinterpret_cast<unsigned char*>(header) + HeaderSize;
}

void Free(void* block) {
    if (block == nullptr) return;
    auto* header = reinterpret_cast<Header*>(static_cast<unsigned char*>(block) - HeaderSize);
    const std::size_t cls = header->cls;
    if (cls < ClassCount) {
        Heap& heap = TheHeap();
        std::lock_guard<std::mutex> guard(heap.lock);
        const std::size_t bytes = (cls + 1) * ClassStep;
        if (heap.keptBytes + bytes <= MaxKeptBytes) {
            header->next = heap.free[cls];
            heap.free[cls] = header;
            heap.keptBytes += bytes;
            // A kept block is out of bounds until handed out again: the address sanitizer
            // reports a use after free of one as it would of a block given back to the heap.
            LONGSHOT_POISON(block, bytes);
            return;
        }
    }
    std::free(header);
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
