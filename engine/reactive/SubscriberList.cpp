#include "engine/reactive/SubscriberList.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// A subscription to a SubscriberList: weak, so it neither keeps the source alive nor cares
// whether the source is still there when it ends.
class SubscriberLink final : public Subscription::Link {
public:
    SubscriberLink(std::weak_ptr<SubscriberList> list, std::uint64_t id) : _list(std::move(list)), _id(id) {}

    void Dispose() noexcept override {
        if (std::shared_ptr<SubscriberList> list = _list.lock()) list->Remove(_id);
    }

private:
    std::weak_ptr<SubscriberList> _list;
    std::uint64_t _id;
};

}  // namespace

SubscriberList::~SubscriberList() {
    // Callbacks die with the list; their destructors cannot reach it any more (weak links
    // are already expired), so plain destruction is safe here.
}

std::uint64_t SubscriberList::Add(std::unique_ptr<Slot> slot) {
    if (_closed) return 0;
    const std::uint64_t id = _nextId++;
    slot->id = id;
    slot->alive = true;
    _slots.push_back(std::move(slot));
    ++_liveCount;
    return id;
}

Subscription SubscriberList::Handle(const std::shared_ptr<SubscriberList>& list, std::uint64_t id) {
    if (id == 0) return Subscription{};
    return Subscription(std::make_shared<SubscriberLink>(list, id));
}

SubscriberList::Slot* SubscriberList::Find(std::uint64_t id) const noexcept {
    // Linear: lists are short, and null holes may exist while removed slots are dropped.
    for (const std::unique_ptr<Slot>& slot : _slots) {
        if (slot != nullptr && slot->id == id) return slot.get();
    }
    return nullptr;
}

void SubscriberList::Remove(std::uint64_t id) noexcept {
    Slot* slot = Find(id);
    if (slot == nullptr || !slot->alive) return;
    slot->alive = false;
    --_liveCount;
    _hasRemoved = true;
    if (_depth == 0) DropRemoved();  // otherwise the outermost delivery drops it when it ends
}

void SubscriberList::Close() noexcept {
    _closed = true;
    for (std::unique_ptr<Slot>& slot : _slots) {
        if (slot != nullptr) slot->alive = false;
    }
    _liveCount = 0;
    _hasRemoved = true;
    if (_depth == 0) DropRemoved();
}

void SubscriberList::DropRemoved() noexcept {
    // A dropped callback's destructor may end other subscriptions, subscribe, or deliver on
    // this very list. Counting the drop as a delivery turns those into marks and appends,
    // and each slot is destroyed only after it has left the vector (leaving a null hole).
    ++_depth;
    while (_hasRemoved) {
        _hasRemoved = false;
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            if (_slots[i] != nullptr && !_slots[i]->alive) {
                std::unique_ptr<Slot> dropped = std::move(_slots[i]);
            }
        }
        std::erase(_slots, nullptr);
    }
    --_depth;
}

}  // namespace engine
