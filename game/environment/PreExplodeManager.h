#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector.h"

namespace game {

class FragmentExplodable;

/// Owns a building's fragments: runs their warm-up on its first frame (each is set loose
/// and pushed for a moment, then frozen back where it was), switches its own object off
/// once every fragment has reported, and sets them all loose at the collapse.
class PreExplodeManager : public engine::Component {
    LONGSHOT_COMPONENT(PreExplodeManager)
public:
    /// The building's fragments.
    std::vector<engine::Ref<FragmentExplodable>> fragmentExplodables;

    /// A fragment reports the end of its warm-up; the last report switches the manager's
    /// object off (unless the building has collapsed meanwhile).
    void PreExploded(FragmentExplodable& from);
    /// Sets every fragment loose (in list order) and passes the explosion on to it.
    void ExplodeAll(engine::Vector3 origin, float effectiveDistance, float force);

    /// The fragments that finished their warm-up, in the order they finished.
    const std::vector<engine::Ref<FragmentExplodable>>& PreExplodedFragments() const { return fragmentPreExplodabed; }
    /// True once ExplodeAll has run: warm-ups still running leave the fragments loose.
    bool HasCollapsed() const { return _collapsed; }

    static void DescribeFields(engine::FieldSet<PreExplodeManager>& f);

protected:
    void OnStart() override;

private:
    std::vector<engine::Ref<FragmentExplodable>> fragmentPreExplodabed;
    bool _collapsed = false;
};

}  // namespace game
