#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/WorldModule.h"

namespace engine {

class Billboard;
class DirectionalLight;
class ParticleBurst;
class SceneLighting;
class ScopeOverlay;
class TrailRenderer;

/// The world's lists of what the renderer draws besides meshes: lights, the lighting and
/// sky settings, billboard effects (particle bursts, billboards, trails) and scope
/// overlays. Each component lists itself while it is enabled on an active object, in the
/// order they were enabled; the renderer walks the lists every frame instead of searching
/// the scenes.
class RenderScene final : public WorldModule {
public:
    /// Made by World::GetModule.
    explicit RenderScene(World& world);

    // --- Lighting -----------------------------------------------------------------------------
    /// Enabled directional lights, in the order they were enabled.
    const std::vector<DirectionalLight*>& Lights() const { return _lights; }
    /// The light that acts as the sun: the first enabled one, or nullptr.
    DirectionalLight* Sun() const { return _lights.empty() ? nullptr : _lights.front(); }
    /// Enabled lighting settings; the first one is in force.
    const std::vector<SceneLighting*>& LightingSettings() const { return _lighting; }
    /// The lighting settings in force, or nullptr (the renderer then uses the defaults).
    SceneLighting* Lighting() const { return _lighting.empty() ? nullptr : _lighting.front(); }

    // --- Effects ------------------------------------------------------------------------------
    /// Enabled particle bursts.
    const std::vector<ParticleBurst*>& ParticleBursts() const { return _bursts; }
    /// Enabled billboards.
    const std::vector<Billboard*>& Billboards() const { return _billboards; }
    /// Enabled trails.
    const std::vector<TrailRenderer*>& Trails() const { return _trails; }

    // --- Overlays -----------------------------------------------------------------------------
    /// Enabled scope overlays (drawn over the 3D view, under the interface).
    const std::vector<ScopeOverlay*>& ScopeOverlays() const { return _scopes; }

    // --- Membership (called by the components themselves) -----------------------------------------
    void Add(DirectionalLight& c) { AddTo(_lights, &c); }
    void Remove(DirectionalLight& c) { RemoveFrom(_lights, &c); }
    void Add(SceneLighting& c) { AddTo(_lighting, &c); }
    void Remove(SceneLighting& c) { RemoveFrom(_lighting, &c); }
    void Add(ParticleBurst& c) { AddTo(_bursts, &c); }
    void Remove(ParticleBurst& c) { RemoveFrom(_bursts, &c); }
    void Add(Billboard& c) { AddTo(_billboards, &c); }
    void Remove(Billboard& c) { RemoveFrom(_billboards, &c); }
    void Add(TrailRenderer& c) { AddTo(_trails, &c); }
    void Remove(TrailRenderer& c) { RemoveFrom(_trails, &c); }
    void Add(ScopeOverlay& c) { AddTo(_scopes, &c); }
    void Remove(ScopeOverlay& c) { RemoveFrom(_scopes, &c); }

private:
    template <class T>
    static void AddTo(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }

    std::vector<DirectionalLight*> _lights;
    std::vector<SceneLighting*> _lighting;
    std::vector<ParticleBurst*> _bursts;
    std::vector<Billboard*> _billboards;
    std::vector<TrailRenderer*> _trails;
    std::vector<ScopeOverlay*> _scopes;
};

/// Keeps a component on its world's RenderScene list while it is enabled; the components
/// hold one and call Enable / Disable from their own enable and disable steps.
template <class T>
class RenderSceneMembership {
public:
    RenderSceneMembership() = default;
    RenderSceneMembership(const RenderSceneMembership&) {}  // copies start unlisted
    RenderSceneMembership& operator=(const RenderSceneMembership&) { return *this; }
    ~RenderSceneMembership() { Leave(); }

    /// Lists `self` with `scene`.
    void Join(RenderScene& scene, T& self) {
        Leave();
        scene.Add(self);
        _scene = &scene;
        _self = &self;
    }
    /// Takes it off the list again (nothing when not listed).
    void Leave() {
        if (_scene != nullptr) _scene->Remove(*_self);
        _scene = nullptr;
        _self = nullptr;
    }

private:
    RenderScene* _scene = nullptr;
    T* _self = nullptr;
};

}  // namespace engine
