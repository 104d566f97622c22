// Cost of a frame in a level of 10,000 static props that nothing moves, against Bullet's own
// step of the same static world (the same boxes as static bodies in a bare dynamics world,
// stepped the same way, with its forced box refresh off as ours). Props stand either flat (each
// a root) or nested four deep (10 groups of 10 blocks of 10 rows of 10 props). Each benchmark
// reports our frame, Bullet's step, their ratio and our allocations per frame, all from one run;
// the nested one also times a flat level in the same run for the cost of nesting. Bullet's
// side allocates its bodies one by one, as a program using Bullet directly would; ours sit side
// by side in the physics world's body pool, which is why our frame can cost a little less than
// Bullet's own step: both run the same Bullet passes over the same number of bodies.
//
// BM_StaticPropsFirstFrames times the first three frames after the props were made, when the
// broadphase files them among its resting proxies, against the first three steps of Bullet's
// own world of the same boxes made in the same order: the hitch a level's start costs.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Clock.h"

namespace {

constexpr int Props = 10000;
constexpr int FramesPerRound = 20;

engine::Vector3 PropPosition(int i) {
    return {static_cast<float>(i % 100) * 2.0f, 0.5f, static_cast<float>(i / 100) * 2.0f};
}

struct PropLevel {
    engine::World world;

    explicit PropLevel(bool nested, bool settle = true) {
        engine::Scene& scene = world.CreateScene("Props");
        world.AwakeScene(scene);
        if (!nested) {
            for (int i = 0; i < Props; ++i) {
                engine::SceneObject& o = scene.CreateObject("P" + std::to_string(i));
                o.GetTransform().SetPosition(PropPosition(i));
                o.AddComponent<engine::BoxCollider>();
            }
        } else {
            int i = 0;
            for (int g = 0; g < 10; ++g) {
                engine::SceneObject& group = scene.CreateObject("G" + std::to_string(g));
                group.GetTransform().SetPosition({0.0f, 0.0f, 1.0f});
                for (int b = 0; b < 10; ++b) {
                    engine::SceneObject& block = group.CreateChild("B" + std::to_string(b));
                    block.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
                    for (int r = 0; r < 10; ++r) {
                        engine::SceneObject& row = block.CreateChild("R" + std::to_string(r));
                        row.GetTransform().SetLocalRotation(engine::Angles::FromEuler({0.0f, 10.0f, 0.0f}));
                        for (int p = 0; p < 10; ++p, ++i) {
                            engine::SceneObject& prop = row.CreateChild("P" + std::to_string(p));
                            prop.GetTransform().SetPosition(PropPosition(i));
                            prop.AddComponent<engine::BoxCollider>();
                        }
                    }
                }
            }
        }
        if (settle) world.StepFrames(3, engine::Clock::FixedDeltaTime);
    }
    void Frame() { world.Step(engine::Clock::FixedDeltaTime); }
};

// The same boxes in a bare Bullet world, as static bodies.
struct BulletLevel {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit BulletLevel(bool settle = true) {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < Props; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &box);
            info.m_startWorldTransform.setOrigin(engine::detail::ToBullet(PropPosition(i)));
            bodies.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(bodies.back().get());
        }
        if (settle) {
            for (int f = 0; f < 3; ++f) Frame();
        }
    }
    ~BulletLevel() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }
    void Frame() { world.stepSimulation(engine::Clock::FixedDeltaTime, 0); }
};

template <class F>
double SecondsPerFrame(F&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < FramesPerRound; ++f) frame();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / FramesPerRound;
}

void Run(benchmark::State& state, bool nested) {
    PropLevel ours(nested);
    std::unique_ptr<PropLevel> flat = nested ? std::make_unique<PropLevel>(false) : nullptr;
    BulletLevel bullet;
    double oursSeconds = 0.0;
    double flatSeconds = 0.0;
    double bulletSeconds = 0.0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        {
            testsupport::AllocationCounter scope;
            oursSeconds += SecondsPerFrame([&] { ours.Frame(); });
            allocations += scope.Count();
        }
        if (flat) flatSeconds += SecondsPerFrame([&] { flat->Frame(); });
        bulletSeconds += SecondsPerFrame([&] { bullet.Frame(); });
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_us"] = oursSeconds * 1e6 / iterations;
    state.counters["bullet_us"] = bulletSeconds * 1e6 / iterations;
    state.counters["ratio"] = oursSeconds / bulletSeconds;
    if (flat) {
        state.counters["flat_us"] = flatSeconds * 1e6 / iterations;
        state.counters["nested_to_flat"] = oursSeconds / flatSeconds;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / (iterations * FramesPerRound);
    state.counters["props"] = Props;
}

void BM_StaticPropsFrameFlat(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_StaticPropsFrameFlat)->Unit(benchmark::kMicrosecond);

void BM_StaticPropsFrameNested(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_StaticPropsFrameNested)->Unit(benchmark::kMicrosecond);

void BM_StaticPropsFirstFrames(benchmark::State& state) {
    double oursSeconds = 0.0;
    double bulletSeconds = 0.0;
    for (auto _ : state) {
        {
            PropLevel ours(false, false);
            const auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < 3; ++f) ours.Frame();
            oursSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        {
            BulletLevel bullet(false);
            const auto start = std::chrono::steady_clock::now();
            for (int f = 0; f < 3; ++f) bullet.Frame();
            bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursSeconds * 1e3 / iterations;
    state.counters["bullet_ms"] = bulletSeconds * 1e3 / iterations;
    state.counters["ratio"] = oursSeconds / bulletSeconds;
    state.counters["props"] = Props;
}
BENCHMARK(BM_StaticPropsFirstFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
