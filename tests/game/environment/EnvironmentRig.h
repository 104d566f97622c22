#pragma once

// A live scene with the three explosion layers named, and probes that record explosions.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/environment/ExplosionBarrel.h"
#include "game/environment/IExplodable.h"

namespace envtest {

inline constexpr int BuildingLayer = 8;
inline constexpr int OtherLayer = 9;
inline constexpr int DetectionLayer = 10;

/// One Explode call as an explodable received it.
struct ExplodeCall {
    engine::Vector3 origin{0.0f};
    float effectiveDistance = 0.0f;
    float force = 0.0f;
};

/// An explodable that records its calls in a fixed buffer (so recording allocates nothing).
class ExplodableProbe final : public engine::Component, public game::IExplodable {
    LONGSHOT_COMPONENT(ExplodableProbe)
public:
    void Explode(engine::Vector3 origin, float effectiveDistance, float force) override {
        if (count < static_cast<int>(calls.size())) calls[static_cast<std::size_t>(count)] = {origin, effectiveDistance, force};
        ++count;
    }
    std::array<ExplodeCall, 8> calls{};
    int count = 0;
};

class EnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The explosion mask is computed once per run, so every test names the same layers.
        engine::PhysicsLayers::Reset();
        engine::PhysicsLayers::SetName(BuildingLayer, "Building");
        engine::PhysicsLayers::SetName(OtherLayer, "Other");
        engine::PhysicsLayers::SetName(DetectionLayer, "ExplosionDetection");
        world.AwakeScene(scene);
    }
    void TearDown() override { engine::PhysicsLayers::Reset(); }

    /// A 1-unit sphere collider at `position` on `layer`, under `parent` when given.
    engine::SphereCollider& Ball(const std::string& name, const engine::Vector3& position, int layer = 0,
                                 engine::SceneObject* parent = nullptr) {
        engine::SceneObject& o = parent != nullptr ? parent->CreateChild(name) : scene.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        auto& ball = o.AddComponent<engine::SphereCollider>();
        ball.SetRadius(0.5f);
        return ball;
    }

    /// An explodable probe on its own collider at `position`.
    ExplodableProbe& Explodable(const std::string& name, const engine::Vector3& position, int layer = 0) {
        return Ball(name, position, layer).Owner().AddComponent<ExplodableProbe>();
    }

    /// An intact barrel at `position`: mesh, collider, three inactive effect objects.
    game::ExplosionBarrel& Barrel(const std::string& name, const engine::Vector3& position, float radius = 5.0f,
                                  float force = 700.0f) {
        engine::SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& renderer = o.AddComponent<engine::MeshRenderer>();
        auto& collider = o.AddComponent<engine::SphereCollider>();
        collider.SetRadius(0.5f);
        auto& barrel = o.AddComponent<game::ExplosionBarrel>();
        barrel.OriginalRenderer = &renderer;
        barrel.OriginalCollider = &collider;
        for (const char* part : {"Explosion", "AfterExplosion", "Exploded"}) o.CreateChild(part).SetActive(false);
        barrel.ExplosionParticles = o.Children()[0].get();
        barrel.AfterExplosionParticles = o.Children()[1].get();
        barrel.ExplodedBarrel = o.Children()[2].get();
        barrel.ExplosionRadius = radius;
        barrel.ExplosionForce = force;
        return barrel;
    }

    static bool IsIntact(const game::ExplosionBarrel& barrel) {
        return barrel.OriginalRenderer->Enabled() && barrel.OriginalCollider->Enabled() &&
               !barrel.ExplosionParticles->ActiveSelf() && !barrel.AfterExplosionParticles->ActiveSelf() &&
               !barrel.ExplodedBarrel->ActiveSelf();
    }
    static bool IsExploded(const game::ExplosionBarrel& barrel) {
        return !barrel.OriginalRenderer->Enabled() && !barrel.OriginalCollider->Enabled() &&
               barrel.ExplosionParticles->ActiveSelf() && barrel.AfterExplosionParticles->ActiveSelf() &&
               barrel.ExplodedBarrel->ActiveSelf();
    }

    void Frame() { world.Step(0.02f); }

    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
};

}  // namespace envtest
