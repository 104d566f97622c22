#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "engine/render/RenderScene.h"
#include "engine/ui/Sprite.h"

namespace engine {

/// A spray of short-lived, camera-facing particles: sparks and dust at a bullet impact,
/// fire and smoke of an explosion. Each time the component is enabled (and on every Play)
/// it emits `count` particles at once from its object's position; with an emission rate it
/// also keeps emitting while enabled. Particles leave along the object's forward axis,
/// spread over a cone, slow down with drag, fall with gravity, and grow, shrink and fade
/// from their start to their end size and colour over their life. They live in world
/// space, so moving the object later does not drag them along.
///
/// Particles advance on scaled time (time scale 0 freezes them), and no frame allocates:
/// their storage is sized once, for `maxParticles`, when the component first emits.
class ParticleBurst final : public Component {
    LONGSHOT_COMPONENT(ParticleBurst)
public:
    /// One living particle.
    struct Particle {
        Vector3 position{0.0f};  ///< world units
        Vector3 velocity{0.0f};  ///< world units per second
        float age = 0.0f;        ///< seconds lived
        float lifetime = 1.0f;   ///< seconds it lives in all
    };

    ParticleBurst() = default;

    // --- Control ----------------------------------------------------------------------------
    /// Emits `count` particles now (what enabling does) and restarts continuous emission.
    void Play();
    /// Ends continuous emission; living particles play out.
    void Stop();
    /// Removes every living particle at once.
    void Clear() { _particles.clear(); }
    /// Adds `n` particles now (fewer when the storage is full).
    void Emit(int n);
    /// True while particles live or continuous emission goes on.
    bool IsAlive() const { return !_particles.empty() || (_emitting && emissionRate > 0.0f); }
    /// The living particles.
    const std::vector<Particle>& Particles() const { return _particles; }

    // --- Looks, for the renderer ---------------------------------------------------------
    /// Size (world units) of a particle at `age` / `lifetime` = t, 0 to 1.
    float SizeAt(float t) const { return startSize + (endSize - startSize) * t; }
    /// Colour of a particle at life fraction t.
    Color ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }

    // --- Bounds of the editor fields ---------------------------------------------------------
    /// Most particles a burst emits at once or keeps alive (`count`, `maxParticles`).
    static constexpr int MaxCount = 10'000;
    /// Most particles emitted a second (`emissionRate`).
    static constexpr float MaxEmissionRate = 10'000.0f;
    /// Longest life of a particle, seconds (`minLifetime`, `maxLifetime`).
    static constexpr float MaxLifetime = 60.0f;

    // --- Editor fields ----------------------------------------------------------------------
    /// Particles emitted at once on enable and on Play.
    int count = 20;
    /// Particles per second emitted while enabled (0: a single burst).
    float emissionRate = 0.0f;
    /// Most particles alive at once (0: count plus what the rate adds over maxLifetime).
    int maxParticles = 0;
    /// Shortest and longest life of a particle, seconds.
    float minLifetime = 0.4f;
    float maxLifetime = 0.8f;
    /// Slowest and fastest start speed, world units per second.
    float minSpeed = 2.0f;
    float maxSpeed = 5.0f;
    /// Half-angle of the cone around the object's forward that particles leave in,
    /// degrees (180: every direction).
    float spreadAngle = 30.0f;
    /// Radius of the ball around the object's position that particles start in, world units.
    float emitRadius = 0.0f;
    /// Downward acceleration, world units per second squared (negative rises, like smoke).
    float gravity = 0.0f;
    /// Share of its speed a particle loses per second (0 to 1 and beyond).
    float drag = 0.0f;
    /// Size at birth and at death, world units.
    float startSize = 0.2f;
    float endSize = 0.05f;
    /// Colour at birth and at death (alpha fades).
    Color startColor{1.0f, 0.85f, 0.5f, 1.0f};
    Color endColor{1.0f, 0.4f, 0.1f, 0.0f};
    /// Light adds up where particles overlap (fire, sparks), instead of covering (smoke, dust).
    bool additive = true;
    /// Picture of a particle; without one a soft round dot.
    std::shared_ptr<const Sprite> sprite;
    /// Seed of this burst's own random sequence (0: one derived from the order of creation).
    int seed = 0;

    /// count, emissionRate, maxParticles, minLifetime, maxLifetime, minSpeed, maxSpeed,
    /// spreadAngle, emitRadius, gravity, drag, startSize, endSize, startColor, endColor,
    /// additive, sprite, seed (all optional).
    static void DescribeFields(FieldSet<ParticleBurst>& f);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void Reserve();
    void Advance(float deltaSeconds);

    std::vector<Particle> _particles;
    Random _random;
    bool _seeded = false;
    bool _emitting = false;
    float _emissionCarry = 0.0f;
    RenderSceneMembership<ParticleBurst> _membership;
};

}  // namespace engine
