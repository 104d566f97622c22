#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/BodyPart.h"

namespace game {

/// The root of one ragdoll of an agent: authored as an inactive child of the agent, detached
/// and activated when the agent dies. Its bones are the bodies explosions push; its minced
/// groups swap intact pieces for shattered ones where the killing hit landed.
class RigidbodyHolder : public engine::Component {
    LONGSHOT_COMPONENT(RigidbodyHolder)
public:
    /// One dismemberment group: the intact pieces of a body part and the shattered ones.
    struct BodyMincedPart {
        /// The body part this group belongs to.
        game::BodyPart BodyPart = game::BodyPart::Torso;
        /// Intact pieces, hidden when the part is minced.
        std::vector<engine::Ref<engine::SceneObject>> MainObjects;
        /// Shattered pieces, shown when the part is minced.
        std::vector<engine::Ref<engine::SceneObject>> MincedParents;

        static void DescribeFields(engine::FieldSet<BodyMincedPart>& f) {
            f.Field("BodyPart", &BodyMincedPart::BodyPart)
                .Optional("MainObjects", &BodyMincedPart::MainObjects)
                .Optional("MincedParents", &BodyMincedPart::MincedParents);
        }
    };

    /// The ragdoll's bones.
    std::vector<engine::Ref<engine::Rigidbody>> Rigidbodies;
    /// Its dismemberment groups.
    std::vector<BodyMincedPart> BodyMincedParts;

    /// Minces `bodyPart`: for each group of that part, in order, hides its intact pieces and
    /// then shows its shattered ones.
    void ActivatePart(game::BodyPart bodyPart);

    static void DescribeFields(engine::FieldSet<RigidbodyHolder>& f) {
        f.Field("Rigidbodies", &RigidbodyHolder::Rigidbodies).Optional("BodyMincedParts", &RigidbodyHolder::BodyMincedParts);
    }
};

}  // namespace game
