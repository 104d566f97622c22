#include "engine/physics/BodyPool.h"

#include <cassert>
#include <new>

namespace engine::detail {

BodyPool::~BodyPool() {
    // Every body must have been given back: the blocks go with the pool.
    assert(_live == 0);
}

BodyPool::Handle BodyPool::Make(const btRigidBody::btRigidBodyConstructionInfo& info) {
    Slot* slot = nullptr;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        if (_nextInBlock == BlockBodies) {
            ++_nextBlock;
            _nextInBlock = 0;
        }
        if (_nextBlock == _blocks.size()) {
            _blocks.push_back(std::make_unique<Slot[]>(BlockBodies));
            // Room for every slot to come back without the list growing while bodies leave.
            _free.reserve(Capacity());
        }
        slot = &_blocks[_nextBlock][_nextInBlock++];
    }
    auto* body = ::new (static_cast<void*>(slot->bytes)) btRigidBody(info);
    ++_live;
    return Handle(body, Release{this});
}

void BodyPool::Free(btRigidBody* body) {
    if (body == nullptr) return;
    body->~btRigidBody();
    --_live;
    if (_live == 0) {
        // Empty again: start over from the first slot, in order.
        _free.clear();
        _nextBlock = 0;
        _nextInBlock = 0;
        return;
    }
    _free.push_back(reinterpret_cast<Slot*>(body));
}

}  // namespace engine::detail
