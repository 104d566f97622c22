/*
 * Gives each physics test its own world with one awake scene, and builders that put colliders and
 * bodies into it. Ball builds on Sphere, and the builders return the component, whose owner leads
 * back to the object. Layer names are static and outlive a world, so they are reset on both sides
 * of a test.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

// A live, empty scene and helpers that place colliders in it.
class PhysicsFixture : public ::testing::Test {
protected:
    engine::World world;
    // Bound to the world above, which must stay declared first because members are initialised in
    // order.
    engine::Scene& scene = world.CreateScene("P");

    void SetUp() override {
        engine::PhysicsLayers::Reset();
        world.AwakeScene(scene);
    }
    void TearDown() override { engine::PhysicsLayers::Reset(); }

    engine::PhysicsWorld& Physics() { return world.GetModule<engine::PhysicsWorld>(); }

    // By default a unit box on layer 0, so its faces lie 0.5 from `position`.
    engine::BoxCollider& Box(const std::string& name, const engine::Vector3& position,
                             const engine::Vector3& size = engine::Vector3(1.0f), int layer = 0) {
        engine::SceneObject& o = scene.CreateObject(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        return box;
    }

    engine::SphereCollider& Sphere(const std::string& name, const engine::Vector3& position, float radius = 0.5f) {
        engine::SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(position);
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.SetRadius(radius);
        return sphere;
    }

    // A ball-shaped dynamic body, gravity off unless asked.
    engine::Rigidbody& Ball(const std::string& name, const engine::Vector3& position, float mass = 1.0f,
                            bool gravity = false) {
        // Takes Sphere's default radius of 0.5.
        engine::SphereCollider& sphere = Sphere(name, position);
        auto& body = sphere.Owner().AddComponent<engine::Rigidbody>();
        body.SetMass(mass);
        body.SetUseGravity(gravity);
        return body;
    }

    static engine::Ray Along(const engine::Vector3& origin, const engine::Vector3& direction) {
        return engine::Ray{origin, direction};
    }
};

}  // namespace physics_test
