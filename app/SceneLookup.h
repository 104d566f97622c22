#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace app {

/// The components of type T a scene holds, searched for once per scene rather than every
/// frame: the bot asks for the figures and the widgets it touches many times a second, and a
/// search walks the whole scene. Each call lists those whose objects are active, in the
/// scene's own order (as `Scene::FindAll` would); a component destroyed since is left out.
/// Meant for components that a scene holds from its start (a level's figures, the HUD's
/// widgets): one added later is not found until the scene changes.
template <class T>
class SceneLookup {
public:
    /// Room for this many components is made up front, so a lookup allocates nothing.
    explicit SceneLookup(std::size_t expected) {
        _known.reserve(expected);
        _active.reserve(expected);
    }

    /// The active components of `scene`, in its order; valid until the next call.
    const std::vector<T*>& Active(const engine::Scene& scene) {
        if (!_searched || scene.Serial() != _sceneSerial) {
            _sceneSerial = scene.Serial();
            _searched = true;
            scene.FindAll(_active, true);
            _known.assign(_active.begin(), _active.end());
        }
        _active.clear();
        for (const engine::Ref<T>& known : _known) {
            T* component = known.Get();
            if (component != nullptr && component->Owner().ActiveInHierarchy()) _active.push_back(component);
        }
        return _active;
    }

private:
    std::vector<engine::Ref<T>> _known;
    std::vector<T*> _active;
    std::uint64_t _sceneSerial = 0;
    bool _searched = false;
};

}  // namespace app
