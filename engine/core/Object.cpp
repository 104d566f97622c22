#include "engine/core/Object.h"

#include <atomic>

namespace engine {

namespace {
// Atomic because the background preparation of a scene makes objects too; it makes them in
// the file's order, so their numbers follow that order.
std::atomic<std::uint64_t> g_lastSerial{0};
}  // namespace

Object::Object()
    : _anchor(std::make_shared<detail::ObjectAnchor>()), _serial(g_lastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {
    _anchor->target = this;
}

Object::~Object() { _anchor->target = nullptr; }

}  // namespace engine
