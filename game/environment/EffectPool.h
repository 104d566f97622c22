#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/InstancePool.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/Vector.h"

namespace engine {
class SceneObject;
}  // namespace engine

namespace game {

class PooledEffect;

/// The kinds of short effect the pool keeps.
enum class EEffect : int {
    Explosion = 0,  ///< a barrel's blast: flash, fireball, sparks, debris, rising smoke
    Fire = 1,       ///< the fire a blast leaves, burning down until it goes out
    Dust = 2,       ///< a bullet striking earth, stone or wood
    Sparks = 3,     ///< a bullet striking steel
    Blood = 4,      ///< a bullet striking a figure
};

/// Keeps the level's short-lived effects (explosions, fires, bullet impacts, blood) made in
/// advance and hands them out, one engine InstancePool a kind: an effect taken from the pool
/// plays where it is put and, once it has played out, goes back inactive to be used again.
/// Nothing is made or destroyed in play while the pool holds enough; when it runs dry it makes
/// one more, which it keeps. The level scene's one pool publishes itself as Current.
class EffectPool : public engine::Component {
    LONGSHOT_COMPONENT(EffectPool)
public:
    static constexpr std::size_t kKinds = 5;

    ~EffectPool() override;

    // --- Access ----------------------------------------------------------------------------
    /// The loaded level's pool, or nullptr.
    static EffectPool* Current();

    // --- Use -------------------------------------------------------------------------------
    /// Plays an effect of `kind` at `position`, its forward axis turned by `rotation`;
    /// returns it, or nullptr when the pool has no template for that kind.
    engine::SceneObject* Spawn(EEffect kind, const engine::Vector3& position, const engine::Quaternion& rotation);
    /// Takes back an effect that has played out (PooledEffect calls it).
    void Release(PooledEffect& effect);
    /// Effects of `kind` waiting to be used.
    int Available(EEffect kind) const;
    /// Effects of `kind` playing now.
    int Playing(EEffect kind) const;
    /// Effects of `kind` made so far (waiting and playing).
    int Made(EEffect kind) const;

    // --- Editor fields ---------------------------------------------------------------------
    /// The template of each kind (its root carries a PooledEffect); any may be left out.
    std::shared_ptr<engine::Template> explosion;
    std::shared_ptr<engine::Template> fire;
    std::shared_ptr<engine::Template> dust;
    std::shared_ptr<engine::Template> sparks;
    std::shared_ptr<engine::Template> blood;
    /// How many of each kind are made when the level starts.
    int explosionCount = 3;
    int fireCount = 3;
    int impactCount = 6;
    int bloodCount = 4;

    static void DescribeFields(engine::FieldSet<EffectPool>& f);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    struct Shelf {
        const std::shared_ptr<engine::Template>* source = nullptr;
        std::unique_ptr<engine::InstancePool> pool;
        int playing = 0;
    };
    Shelf& ShelfOf(EEffect kind) { return _shelves[static_cast<std::size_t>(kind)]; }
    const Shelf& ShelfOf(EEffect kind) const { return _shelves[static_cast<std::size_t>(kind)]; }
    engine::SceneObject& Make(EEffect kind);

    std::array<Shelf, kKinds> _shelves;
    static EffectPool* _current;
};

}  // namespace game
