#pragma once

#include "engine/core/Component.h"
#include "game/core/BodyPart.h"

namespace game {

/// Tags a collider of an agent's ragdoll with the body part it covers; the agent's view
/// reads the tag of the collider that was hit when it swaps in the minced part.
class BodyPartMono : public engine::Component {
    LONGSHOT_COMPONENT(BodyPartMono)
public:
    /// The body part this collider covers.
    game::BodyPart BodyPart = game::BodyPart::Torso;

    static void DescribeFields(engine::FieldSet<BodyPartMono>& f) { f.Field("BodyPart", &BodyPartMono::BodyPart); }
};

}  // namespace game
