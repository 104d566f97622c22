#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSource.h"
#include "engine/navigation/NavigationWorld.h"

namespace navigation_test {

constexpr float FrameSeconds = 0.02f;

// A 20 x 20 floor with its top at y = 0, centred on the origin, and helpers for walls,
// agents and a walk frame by frame.
class NavigationFixture : public ::testing::Test {
protected:
    engine::World world;
    engine::Scene& scene = world.CreateScene("N");

    void SetUp() override {
        world.AwakeScene(scene);
        Box("Floor", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}, engine::NavMeshSourceKind::Walkable);
    }

    engine::NavigationWorld& Navigation() { return world.GetModule<engine::NavigationWorld>(); }

    engine::NavMeshSource& Box(const std::string& name, const engine::Vector3& position, const engine::Vector3& size,
                               engine::NavMeshSourceKind kind) {
        engine::SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& source = o.AddComponent<engine::NavMeshSource>();
        source.SetKind(kind);
        source.SetSize(size);
        return source;
    }

    // A wall across the middle: x from -0.5 to 0.5, z from -4 to 4, 2 high.
    engine::NavMeshSource& Wall() {
        return Box("Wall", {0.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 8.0f}, engine::NavMeshSourceKind::Obstacle);
    }
    static bool InsideWall(const engine::Vector3& p) { return std::abs(p.x) < 0.5f && std::abs(p.z) < 4.0f; }

    engine::NavMeshAgent& Agent(const engine::Vector3& position, const std::string& name = "Agent") {
        engine::SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o.AddComponent<engine::NavMeshAgent>();
    }

    static engine::Vector3 Position(const engine::NavMeshAgent& agent) { return agent.GetTransform().Position(); }
    // Distance on the ground plane: the mesh surface lies a little above the true ground.
    static float Planar(const engine::Vector3& a, const engine::Vector3& b) {
        return glm::distance(engine::Vector2(a.x, a.z), engine::Vector2(b.x, b.z));
    }
    static bool Walking(const engine::NavMeshAgent& agent) { return agent.PathPending() || agent.HasPath(); }
};

}  // namespace navigation_test
