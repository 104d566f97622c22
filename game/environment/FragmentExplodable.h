#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "game/environment/IExplodable.h"
#include "game/environment/StartPartData.h"

namespace engine {
class Rigidbody;
}

namespace game {

class PreExplodeManager;

/// One pre-cut fragment of a building: it takes part in its manager's warm-up and is
/// pushed by explosions only once it is loose (its body not kinematic).
class FragmentExplodable : public engine::Component, public IExplodable {
    LONGSHOT_COMPONENT(FragmentExplodable)
public:
    /// The fragment's body; set again to the body on the fragment's own object when the
    /// component is created.
    engine::Ref<engine::Rigidbody> _rigidbody;

    // --- IExplodable ---------------------------------------------------------------------------
    /// Pushes the fragment with the explosion force, unless its body is kinematic (the
    /// building has not collapsed yet).
    void Explode(engine::Vector3 origin, float effectiveDistance, float force) override;

    // --- Warm-up -------------------------------------------------------------------------------
    /// Records where the fragment is and starts its warm-up, which reports to `parent`.
    void PreloadExplode(PreExplodeManager& parent);
    /// Where the warm-up found the fragment.
    const StartPartData& RecordedStart() const { return startPartData; }

    static void DescribeFields(engine::FieldSet<FragmentExplodable>& f);

protected:
    void OnCreate() override;

private:
    engine::Routine DelayedInOut(engine::Ref<PreExplodeManager> parent);

    StartPartData startPartData;
};

}  // namespace game
