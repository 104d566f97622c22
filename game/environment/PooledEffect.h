#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class Billboard;
class ParticleBurst;
}  // namespace engine

namespace game {

class EffectPool;
enum class EEffect : int;

/// The root of an effect the EffectPool hands out. Each time it is switched on it plays
/// its particle bursts from the start (they emit when enabled), fades its flash, and lets
/// its continuous emitters (flames, a smoke column) die down over `burnSeconds` until they
/// stop; once `lifetime` has passed and the last particle is gone it switches itself off
/// and goes back to its pool. One made outside a pool removes itself instead.
class PooledEffect : public engine::Component {
    LONGSHOT_COMPONENT(PooledEffect)
public:
    // --- Editor fields ---------------------------------------------------------------------
    /// Shortest time the effect plays, seconds of scaled time.
    float lifetime = 1.0f;
    /// Continuous emitters fall from their authored rate to nothing over this long, then
    /// stop, seconds (0: they run for the whole lifetime and stop then).
    float burnSeconds = 0.0f;
    /// A bright flash that grows and fades at the start (optional).
    engine::Ref<engine::Billboard> flash;
    /// How long the flash lasts, seconds.
    float flashSeconds = 0.15f;
    /// The flash's size at the start and at the end, scaling its authored size.
    float flashStartScale = 0.6f;
    float flashEndScale = 1.4f;

    static void DescribeFields(engine::FieldSet<PooledEffect>& f);

    // --- State -----------------------------------------------------------------------------
    /// Seconds since the effect was last switched on.
    float Age() const { return _age; }
    /// True while any of its particles live or its emitters run.
    bool HasLiveParticles() const;
    /// Ends every particle now (the pool's warm-up).
    void ClearParticles();
    /// Plays the effect again from the start where it stands now (the pool's Spawn, once it
    /// has placed it).
    void Restart();

    // --- Set by the pool -------------------------------------------------------------------
    void SetPool(EffectPool* pool, EEffect kind);
    EEffect Kind() const { return _kind; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    void Finish();

    struct Emitter {
        engine::ParticleBurst* burst;
        float rate;  // the authored emission rate, particles per second
    };
    std::vector<Emitter> _emitters;
    engine::Vector2 _flashSize{1.0f};
    engine::Color _flashColor;
    float _age = 0.0f;
    bool _stopped = false;
    bool _finished = false;
    engine::Ref<EffectPool> _pool;
    EEffect _kind{};
};

}  // namespace game
