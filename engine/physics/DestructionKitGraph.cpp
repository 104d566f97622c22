// The support graph of a destruction kit as lines, for a developer's view of what holds what.
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DestructionKit.h"
#include "engine/physics/FracturePiece.h"

namespace engine {

// Turns the supports of each resting piece into lines for drawing, using the ranges that
// BuildGraph left in _supports. Positions are read at the time of the call, while the links are
// those found at the start, so a supporter that has since come loose still gets its line.
std::vector<std::pair<Vector3, Vector3>> DestructionKit::SupportLinks() const {
    std::vector<std::pair<Vector3, Vector3>> links;
    for (const Slot& slot : _slots) {
        const FracturePiece* piece = slot.piece.Get();
        if (piece == nullptr || slot.state != State::Resting) continue;
        const Vector3 from = piece->GetTransform().Position();
        for (int i = 0; i < slot.supportCount; ++i) {
            const Support& support = _supports[static_cast<std::size_t>(slot.firstSupport + i)];
            if (support.piece >= 0) {
                const FracturePiece* other = _slots[static_cast<std::size_t>(support.piece)].piece.Get();
                // A supporter that has been destroyed has no position, so its line is dropped.
                if (other != nullptr) links.emplace_back(from, other->GetTransform().Position());
            } else if (const Collider* collider = support.collider.Get()) {
                links.emplace_back(from, collider->WorldBounds().Center());
            }
        }
    }
    return links;
}

}  // namespace engine
