#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/WorldModule.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/QueryTriggers.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class Joint;
class IExplosionListener;
class Rigidbody;

class Transform;

namespace detail {
struct PhysicsActor;
struct PhysicsEngine;
}

/// The world's physics: one simulation holding every enabled collider and body of every
/// loaded scene, stepped once per fixed step of scaled time (so a time scale of 0 stops
/// it), and the ray casts and sphere overlaps that game code asks of it.
///
/// Each step first pushes the placement of static colliders and kinematic bodies (and of
/// any dynamic body whose transform was set by hand) into the simulation, then simulates,
/// then writes the dynamic bodies' poses back to their transforms, and last tells
/// collision handlers about contacts that began in the step. Queries see the colliders as
/// of the last step, except that enabling, disabling and layer changes count at once.
/// Queries allocate nothing.
class PhysicsWorld final : public WorldModule {
public:
    /// Made by World::GetModule<PhysicsWorld>().
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    // --- Settings ------------------------------------------------------------------------
    /// Gravity acceleration, world units per second² (default 9.81 down the y axis).
    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);
    /// Dynamic bodies whose position falls below this height (world units, default -200)
    /// have fallen off the world: their objects are deactivated after the step.
    float FallLimit() const { return _fallLimit; }
    void SetFallLimit(float height) { _fallLimit = height; }
    /// Whether queries asked with QueryTriggers::UseGlobal report triggers (default true).
    bool QueriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _queriesHitTriggers = hit; }

    // --- Queries -------------------------------------------------------------------------
    /// The nearest collider on a layer of `layerMask` that the ray meets within
    /// `maxDistance` world units, or nothing.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                      int layerMask = PhysicsLayers::AllLayers,
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// As above, writing the nearest hit to `hit`; false (and `hit` untouched) when nothing.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
                 int layerMask = PhysicsLayers::AllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Writes up to `bufferSize` colliders on the layers of `layerMask` that touch or lie
    /// inside the sphere to `results` and returns how many it wrote. Each collider appears
    /// once; which ones are kept when more overlap than fit is left open.
    int OverlapSphereNonAlloc(const Vector3& centre, float radius, Collider** results, int bufferSize,
                              int layerMask = PhysicsLayers::AllLayers,
                              QueryTriggers triggers = QueryTriggers::UseGlobal);

    // --- Explosions ----------------------------------------------------------------------
    /// An explosion of `strength` at `centre` reaching `radius` world units (0: everywhere).
    /// Bodies are pushed by whoever set it off (Rigidbody::AddExplosionForce); this tells
    /// the listeners (destruction kits holding pieces at rest), after the pushes, so that
    /// held pieces the force reaches can be set loose and pushed in turn.
    void Explosion(float strength, const Vector3& centre, float radius);
    /// Starts telling `listener` about explosions (once, however often it is added).
    void AddExplosionListener(IExplosionListener& listener);
    /// Stops telling `listener`; harmless when it was not listening.
    void RemoveExplosionListener(IExplosionListener& listener);

    // --- State ---------------------------------------------------------------------------
    /// Colliders now in the simulation.
    int ColliderCount() const;
    /// Rigidbodies now in the simulation.
    int BodyCount() const;
    /// Joints now holding their bodies.
    int ConnectedJointCount() const;
    /// Bodies that have been asleep or all but still (slower than 0.2 units/s and 20 degrees/s) for
    /// SettleSeconds, or have stayed within 3 cm and 3 degrees of one pose for half a second,
    /// and now stand in the simulation as static ones, costing no more than a static
    /// collider, until they are pushed or moved, or a body faster than 1 unit/s reaches them.
    /// A body that has moved for more than two seconds since it was set loose or pushed counts
    /// as still at up to 0.8 units/s (reached over one more second) and settles after half a
    /// second of that, and must be faster than 3 units/s to wake settled ones: the last pieces
    /// of a heap stop instead of crawling on and waking the rest. Pushing a resting body wakes
    /// the settled ones touching it, which would otherwise stop it dead.
    int SettledBodyCount() const;
    /// Seconds a body must be still before it settles.
    static constexpr float SettleSeconds = 1.0f;
    /// Physics steps run so far.
    long long StepCount() const { return _stepCount; }
    /// While on, the wall time Bullet's own step takes inside each step is added up in
    /// LibrarySeconds (for benchmarks that compare our layer with the library under it).
    void SetLibraryTiming(bool on) { _libraryTiming = on; }
    /// Seconds spent in Bullet's own step while library timing was on.
    double LibrarySeconds() const { return _librarySeconds; }
    /// Wall-clock seconds of the passes of the steps taken while library timing was on, summed:
    /// what our layer costs around Bullet's step, pass by pass.
    struct PassSeconds {
        double syncIn = 0.0;    ///< placements into the simulation (Bullet's box updates included)
        double simulate = 0.0;  ///< joints, new proxies, Bullet's step and the broadphase upkeep
        double sweeps = 0.0;    ///< fast bodies swept from where they were (Bullet's sweeps included)
        double syncOut = 0.0;   ///< poses out to the transforms
        double contacts = 0.0;  ///< settling, contacts found and told to the handlers, fallen bodies
    };
    /// What the passes took while library timing was on.
    const PassSeconds& PassTimes() const { return _passSeconds; }
    /// Goes up whenever a collider or body enters or leaves the simulation, a body's
    /// settings change or a static collider or kinematic body is moved, so that watchers
    /// can tell in O(1) that nothing changed.
    long long ChangeCount() const { return _changeCount; }

    // --- Frame ---------------------------------------------------------------------------
    /// Runs one physics step per fixed step; other phases are ignored.
    void OnPhase(FramePhase phase, float deltaSeconds) override;
    /// Colliders leaving until OnRemovalsEnd leave the broadphase together, in one pass.
    void OnRemovalsBegin() override;
    void OnRemovalsEnd() override;

    /// Internal: the simulation behind this world (engine/physics and its benchmarks only).
    detail::PhysicsEngine& Engine() const { return *_engine; }

private:
    friend class Collider;
    friend class Joint;
    friend class Rigidbody;

    // One step and its passes, in the order Step runs them (PhysicsWorld.cpp).
    void Step(float deltaSeconds);
    void SyncIn();
    void SyncToBody(detail::PhysicsActor& actor, const Transform& t);
    void Simulate(float deltaSeconds);
    void SyncOut();
    void SwitchOffFallen();
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodySettingsChanged(Rigidbody& body);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void DisconnectJoint(Joint& joint);
    void ConnectPendingJoints();
    void Wake(Rigidbody& body);
    void ProcessSettling();
    bool HitsTriggers(QueryTriggers triggers) const {
        return triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && _queriesHitTriggers);
    }

    std::unique_ptr<detail::PhysicsEngine> _engine;
    bool _queriesHitTriggers = true;
    float _fallLimit = -200.0f;
    long long _stepCount = 0;
    bool _libraryTiming = false;
    double _librarySeconds = 0.0;
    PassSeconds _passSeconds;
    long long _changeCount = 0;
    std::vector<IExplosionListener*> _explosionListeners;
};

}  // namespace engine
