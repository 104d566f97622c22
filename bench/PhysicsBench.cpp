// Cost of our physics queries over the same questions asked of Bullet directly, in a level
// of 500 colliders: ray casts (nearest hit, layer mask, triggers ignored) and sphere
// overlaps (as an explosion asks them). Each benchmark reports our time per call, Bullet's,
// their ratio and our allocations per call, all from one run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

constexpr int Colliders = 500;
// The number of questions one call of a benchmark's lambda asks; SecondsPerCall and Compare both
// divide or count by it.
constexpr int Queries = 64;

// 500 colliders on a 25 x 20 grid, boxes and spheres alternating, a tenth of them bodies.
struct Level {
    engine::World world;
    engine::PhysicsWorld* physics = nullptr;
    std::array<engine::Ray, Queries> rays{};
    std::array<engine::Vector3, Queries> centres{};

    Level() {
        engine::Scene& scene = world.CreateScene("Bench");
        world.AwakeScene(scene);
        for (int i = 0; i < Colliders; ++i) {
            engine::SceneObject& o = scene.CreateObject("C" + std::to_string(i));
            // Collider 37 lands in column 12 of row 1, at x = 36, y = 1, z = 3. The heights cycle
            // through 0, 1 and 2, so neighbours are not level with one another.
            o.GetTransform().SetPosition({static_cast<float>(i % 25) * 3.0f, static_cast<float>(i % 3),
                                          static_cast<float>(i / 25) * 3.0f});
            if (i % 2 == 0) {
                o.AddComponent<engine::BoxCollider>();
            } else {
                o.AddComponent<engine::SphereCollider>();
            }
            // Multiples of ten are even, so all 50 bodies are boxes. Being kinematic they are not
            // moved by gravity or contacts, and the grid keeps its shape through the steps below.
            if (i % 10 == 0) o.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        }
        physics = &world.GetModule<engine::PhysicsWorld>();
        // Runs before any query is timed, so the first frames' work on 500 new colliders stays out
        // of the figures.
        world.StepFrames(3, 0.02f);
        for (int q = 0; q < Queries; ++q) {
            // Query 27 gives x = 6 + 0.2 = 6.2, a ray leaning 0.06 sideways for each unit forward,
            // and a sphere centre at z = 21. The small offsets vary how the shapes are struck.
            // Rays start at z = -5, in front of the first row, and the last row is at z = 57, well
            // within the 150 units that BM_Raycast allows.
            const float x = static_cast<float>(q % 25) * 3.0f + 0.1f * static_cast<float>(q % 5);
            rays[static_cast<std::size_t>(q)] = engine::Ray{{x, 0.2f, -5.0f}, glm::normalize(engine::Vector3(0.01f * static_cast<float>(q % 7), 0.0f, 1.0f))};
            centres[static_cast<std::size_t>(q)] = {x, 1.0f, static_cast<float>(q % 20) * 3.0f};
        }
    }
    // Hands out the collision world behind `physics`, so both sides of a comparison search the
    // same objects.
    btCollisionWorld& Bullet() { return physics->Engine().CollisionWorld(); }
};

template <class F>
double SecondsPerCall(F&& call, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) call();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // `call` has to ask exactly Queries questions; 20 rounds therefore divide the time by 1,280.
    return elapsed.count() / (static_cast<double>(rounds) * Queries);
}

// `calls` counts single questions, not rounds, and must not be zero.
void Report(benchmark::State& state, double ours, double bullet, std::uint64_t allocations, std::uint64_t calls) {
    // The sums are of per-call times, one per iteration.
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_ns"] = ours * 1e9 / iterations;
    state.counters["bullet_ns"] = bullet * 1e9 / iterations;
    state.counters["ratio"] = ours / bullet;
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
    state.counters["colliders"] = Colliders;
}

/// Times our calls and Bullet's in turns within one run (after a warm-up of each), counting
/// the allocations of ours, and reports the ratio.
template <class Ours, class Direct>
void Compare(benchmark::State& state, Ours& ours, Direct& bullet) {
    // Run outside the counter, so storage that grows on first use is not charged to the measured
    // calls.
    ours();
    bullet();
    double oursSeconds = 0.0;
    double bulletSeconds = 0.0;
    std::uint64_t allocations = 0;
    std::uint64_t calls = 0;
    for (auto _ : state) {
        testsupport::AllocationCounter scope;
        oursSeconds += SecondsPerCall(ours, 20);
        allocations += scope.Count();
        // The 20 here must match the rounds given to SecondsPerCall, or the allocations per call
        // come out wrong.
        calls += 20 * Queries;
        bulletSeconds += SecondsPerCall(bullet, 20);
    }
    Report(state, oursSeconds, bulletSeconds, allocations, calls);
}

void BM_Raycast(benchmark::State& state) {
    Level level;
    const int mask = engine::PhysicsLayers::AllLayers;
    // Both lambdas add their results here and DoNotOptimize reads it at the end, so the compiler
    // cannot drop the queries as unused.
    int sink = 0;
    auto ours = [&] {
        for (const engine::Ray& ray : level.rays) {
            engine::RaycastHit hit;
            sink += level.physics->Raycast(ray, hit, 150.0f, mask, engine::QueryTriggers::Ignore) ? 1 : 0;
        }
    };
    auto bullet = [&] {
        for (const engine::Ray& ray : level.rays) {
            const btVector3 from = engine::detail::ToBullet(ray.origin);
            // Bullet takes two end points where ours takes a direction and a length. The direction
            // is normalised, so the segment is the same 150 units.
            const btVector3 to = engine::detail::ToBullet(ray.GetPoint(150.0f));
            // The callback remembers the closest hit so far, so a new one is needed for each ray;
            // a reused one would cut later rays short.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            level.Bullet().rayTest(from, to, callback);
            sink += callback.hasHit() ? 1 : 0;
        }
    };
    Compare(state, ours, bullet);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Raycast);

void BM_OverlapSphere(benchmark::State& state) {
    Level level;
    std::array<engine::Collider*, 200> buffer{};
    const int mask = engine::PhysicsLayers::AllLayers;
    int sink = 0;

    // Bullet's own way to ask: a sphere object tested against the world.
    btSphereShape sphereShape(4.0f);
    // Never added to the world, only posed and tested against it. It holds a bare pointer to
    // `sphereShape`, which is declared first so that it lives longer.
    btCollisionObject probe;
    probe.setCollisionShape(&sphereShape);
    struct Collect final : btCollisionWorld::ContactResultCallback {
        int count = 0;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            // Counts contact points, not colliders: one collider can add several, so this total
            // need not equal ours.
            ++count;
            return 0;
        }
    } collect;

    auto ours = [&] {
        for (const engine::Vector3& c : level.centres) {
            sink += level.physics->OverlapSphereNonAlloc(c, 4.0f, buffer.data(), 200, mask, engine::QueryTriggers::Ignore);
        }
    };
    auto bullet = [&] {
        for (const engine::Vector3& c : level.centres) {
            btTransform pose;
            pose.setIdentity();
            pose.setOrigin(engine::detail::ToBullet(c));
            probe.setWorldTransform(pose);
            collect.count = 0;
            level.Bullet().contactTest(&probe, collect);
            sink += collect.count;
        }
    };
    Compare(state, ours, bullet);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_OverlapSphere);

// The like-for-like floor of a sphere overlap: Bullet's broadphase box query around the sphere,
// then an exact sphere test against each shape found (box: nearest point of the box; sphere:
// distance of the centres), which is all an overlap that returns colliders needs to do.
void BM_OverlapSphereAgainstBroadphaseFloor(benchmark::State& state) {
    Level level;
    std::array<engine::Collider*, 200> buffer{};
    const int mask = engine::PhysicsLayers::AllLayers;
    // Being constexpr, it can be read inside `touches`, which captures nothing.
    constexpr float Radius = 4.0f;
    int sink = 0;

    struct Gather final : btBroadphaseAabbCallback {
        std::array<const btCollisionObject*, 512> found{};
        int count = 0;
        bool process(const btBroadphaseProxy* proxy) override {
            // 512 slots against 500 colliders. Objects past the last slot would be left out, never
            // written beyond the array.
            if (count < static_cast<int>(found.size())) {
                found[static_cast<std::size_t>(count++)] = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            }
            return true;
        }
    } gather;
    const auto touches = [](const btCollisionShape* shape, const btTransform& pose, const btVector3& centre) {
        // In the shape's own frame a turned box becomes axis-aligned, so clamping the centre to
        // its half extents gives the nearest point. With halves of 0.5 and a local centre of (4,
        // 3, 0), that point is (0.5, 0.5, 0) and the squared distance 18.5 exceeds 16: no touch,
        // though the bounding boxes overlap.
        const btVector3 local = pose.invXform(centre);
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            const btVector3 nearest(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                                    btClamped(local.z(), -half.z(), half.z()));
            return (local - nearest).length2() <= Radius * Radius;
        }
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            // Two spheres touch when their centres are no further apart than the sum of the radii;
            // comparing squares saves the root.
            const btScalar reach = Radius + static_cast<const btSphereShape*>(shape)->getRadius();
            return local.length2() <= reach * reach;
        }
        // Other shapes count as not touching, which is enough for a level made of boxes and
        // spheres.
        return false;
    };

    auto ours = [&] {
        for (const engine::Vector3& c : level.centres) {
            sink += level.physics->OverlapSphereNonAlloc(c, Radius, buffer.data(), 200, mask, engine::QueryTriggers::Ignore);
        }
    };
    auto floor = [&] {
        for (const engine::Vector3& c : level.centres) {
            const btVector3 centre = engine::detail::ToBullet(c);
            const btVector3 reach(Radius, Radius, Radius);
            gather.count = 0;
            // The query box is a cube of side 8 around the sphere, so it also gathers objects near
            // its corners that the exact test must turn down.
            level.Bullet().getBroadphase()->aabbTest(centre - reach, centre + reach, gather);
            for (int i = 0; i < gather.count; ++i) {
                const btCollisionObject* object = gather.found[static_cast<std::size_t>(i)];
                // The cast is unchecked: it relies on the collision objects here carrying a
                // compound shape, with the real box or sphere as a child.
                const auto* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
                for (int k = 0; k < compound->getNumChildShapes(); ++k) {
                    // The child's pose is relative to its object, so the object's transform goes
                    // on the left to bring it into the world.
                    if (touches(compound->getChildShape(k), object->getWorldTransform() * compound->getChildTransform(k), centre)) {
                        ++sink;
                        // Stops at the first touching child, so an object is counted once however
                        // many of its shapes are in reach.
                        break;
                    }
                }
            }
        }
    };
    // Like for like: both must find the same colliders.
    sink = 0;
    ours();
    const int oursFound = sink;
    sink = 0;
    floor();
    // Compares the totals over all 64 centres. Returning here also keeps Compare from reporting:
    // after SkipWithError its timing loop would not run, and the ratios would divide by zero.
    if (sink != oursFound) {
        state.SkipWithError(("the floor found " + std::to_string(sink) + " colliders, ours " + std::to_string(oursFound)).c_str());
        return;
    }
    state.counters["found_per_round"] = oursFound;
    // The floor takes Bullet's place in Compare, so its time appears under `bullet_ns` and the
    // ratio is ours over the floor.
    Compare(state, ours, floor);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_OverlapSphereAgainstBroadphaseFloor);

}  // namespace
