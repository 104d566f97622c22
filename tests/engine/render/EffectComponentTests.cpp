// Particle bursts and trails advance on scaled time, and the quads built from them face
// the camera, are sorted far to near and leave out what lies behind the camera.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Billboard.h"
#include "engine/render/EffectGeometry.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderScene.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {

// Fifty steps make one second, so 25 frames are 0.5 s.
constexpr float Frame = 1.0f / 50.0f;

class EffectComponentTest : public ::testing::Test {
protected:
    // Equal minimum and maximum leave no spread in lifetime or speed, so a test can predict both.
    // The scene is not awake yet when this returns, which lets the caller set more fields before
    // the burst emits on being enabled.
    ParticleBurst& Burst(int count) {
        SceneObject& object = scene.CreateObject("Burst");
        ParticleBurst& burst = object.AddComponent<ParticleBurst>();
        burst.count = count;
        burst.minLifetime = burst.maxLifetime = 1.0f;
        burst.minSpeed = burst.maxSpeed = 2.0f;
        return burst;
    }
    World world;
    Scene& scene = world.CreateScene("Effects");
};

TEST_F(EffectComponentTest, BurstEmitsOnEnableAndItsParticlesDieAfterTheirLifetime) {
    ParticleBurst& burst = Burst(12);
    world.AwakeScene(scene);
    EXPECT_EQ(burst.Particles().size(), 12u);
    world.StepFrames(49, Frame);  // 0.98 s
    EXPECT_EQ(burst.Particles().size(), 12u);
    // Brings the age to 1.02 s. Nothing is checked at exactly 50 frames, where the rounding of
    // summed steps could put a particle on either side of its lifetime.
    world.StepFrames(2, Frame);
    EXPECT_EQ(burst.Particles().size(), 0u);
    EXPECT_FALSE(burst.IsAlive());
    burst.Play();
    EXPECT_EQ(burst.Particles().size(), 12u);
}

TEST_F(EffectComponentTest, ParticlesMoveAtTheirSpeedInsideTheSpreadAndFallWithGravity) {
    ParticleBurst& burst = Burst(50);
    burst.spreadAngle = 20.0f;
    burst.gravity = 10.0f;
    world.AwakeScene(scene);
    world.StepFrames(25, Frame);  // 0.5 s
    for (const ParticleBurst::Particle& p : burst.Particles()) {
        // Launched at 2 units/s within 20 degrees of +z; 0.5 s of gravity 10 pulls y down 5 units/s.
        const Vector3 launched = p.velocity + Vector3(0.0f, 10.0f * 0.5f, 0.0f);
        // Adding back what gravity took recovers the launch velocity, whose length must be the
        // speed of 2.
        EXPECT_NEAR(glm::length(launched), 2.0f, 1e-3f);
        // Dividing by the speed gives the cosine of the angle to +z, which is at least cos 20° =
        // 0.94 inside the cone.
        EXPECT_GE(launched.z / 2.0f, std::cos(glm::radians(20.0f)) - 1e-4f);
        // The steepest launch rises 0.34 in 0.5 s without gravity. Free fall takes off 1.25, or
        // between 1.2 and 1.3 when added up in steps of 0.02, so asking for 1 leaves room for the
        // stepping.
        EXPECT_LT(p.position.y, 0.5f * 2.0f * std::sin(glm::radians(20.0f)) - 1.0f) << "fallen";
    }
}

TEST_F(EffectComponentTest, TimeScaleZeroFreezesParticlesAndTrails) {
    ParticleBurst& burst = Burst(5);
    // Without steady emission the check for no new particles would prove nothing. At this rate
    // about two are due per frame.
    burst.emissionRate = 100.0f;
    SceneObject& bullet = scene.CreateObject("Bullet");
    TrailRenderer& trail = bullet.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    world.AwakeScene(scene);
    world.StepFrames(5, Frame);
    bullet.GetTransform().SetPosition({0.0f, 0.0f, 1.0f});
    world.Step(Frame);
    // A copy, not a reference, so the later comparison is with the state before the freeze.
    const auto particles = burst.Particles();
    const int points = trail.PointCount();
    ASSERT_EQ(points, 2);
    world.GetClock().SetTimeScale(0.0f);
    // Two seconds of unscaled time, longer than both the particle lifetime and the trail time, so
    // anything that ignores the scale would show.
    world.StepFrames(100, Frame);
    ASSERT_EQ(burst.Particles().size(), particles.size()) << "no emission, no deaths";
    for (std::size_t i = 0; i < particles.size(); ++i) {
        // Exact comparison is right here, since a step of zero must change nothing at all.
        EXPECT_EQ(burst.Particles()[i].position, particles[i].position);
        EXPECT_EQ(burst.Particles()[i].age, particles[i].age);
    }
    EXPECT_EQ(trail.PointCount(), points) << "the trail does not drain";
    world.GetClock().SetTimeScale(1.0f);
    world.StepFrames(30, Frame);
    EXPECT_EQ(trail.PointCount(), 1) << "0.6 s later, at rest, only the point where it stands is left";
}

TEST_F(EffectComponentTest, FullStorageDropsNewParticlesInsteadOfGrowing) {
    ParticleBurst& burst = Burst(10);
    // Awaking emits 10, the first Play has room for 5 more and the second for none: 30 asked for,
    // 15 kept.
    burst.maxParticles = 15;
    world.AwakeScene(scene);
    // Read after the first emission and before the storage is full, so a later reallocation would
    // change it.
    const std::size_t capacity = burst.Particles().capacity();
    burst.Play();
    burst.Play();
    EXPECT_EQ(burst.Particles().size(), 15u);
    EXPECT_EQ(burst.Particles().capacity(), capacity);
}

TEST_F(EffectComponentTest, QuadsFaceTheCameraAreSortedFarFirstAndSkipWhatIsBehind) {
    // Deliberately out of order, with one behind the camera, so that neither creation order nor
    // its reverse passes for sorting.
    const float depths[] = {4.0f, 12.0f, -3.0f, 8.0f};
    for (float z : depths) {
        SceneObject& object = scene.CreateObject("Glow");
        object.GetTransform().SetPosition({0.0f, 0.0f, z});
        object.AddComponent<Billboard>().size = {2.0f, 1.0f};
    }
    SceneObject& additive = scene.CreateObject("Flash");
    additive.GetTransform().SetPosition({0.0f, 0.0f, 20.0f});
    Billboard& flash = additive.AddComponent<Billboard>();
    // This is the farthest quad, so sorting by depth alone would put it first. It has to come
    // last, because additive quads follow the covering ones.
    flash.additive = true;
    world.AwakeScene(scene);
    EffectGeometry geometry;
    // A camera at the origin looking along +z, with right +x and up +y.
    geometry.Build(world.GetModule<RenderScene>(), Vector3(0.0f), {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                   {0.0f, 0.0f, 1.0f}, 0.0);
    ASSERT_EQ(geometry.QuadCount(), 4) << "the one behind the camera is left out";
    const auto& v = geometry.Vertices();
    // Six vertices per quad, as two triangles.
    ASSERT_EQ(v.size(), 24u);
    const float order[] = {12.0f, 8.0f, 4.0f, 20.0f};  // covering far to near, then additive
    for (int q = 0; q < 4; ++q) {
        // Vertices 0 and 2 are opposite corners, so their difference gives both width and height.
        const auto& c0 = v[static_cast<std::size_t>(q) * 6];
        const auto& c2 = v[static_cast<std::size_t>(q) * 6 + 2];
        EXPECT_EQ(c0.z, order[q]);
        // Facing the camera: 2 wide along right, 1 high along up, flat in depth.
        EXPECT_NEAR(c2.x - c0.x, q < 3 ? 2.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(c2.y - c0.y, 1.0f, 1e-5f);
        EXPECT_EQ(c2.z, c0.z);
    }
    ASSERT_EQ(geometry.Draws().size(), 2u);
    EXPECT_FALSE(geometry.Draws()[0].additive);
    // Counted in vertices: three covering quads of six. The flash has a draw of its own because
    // its blending differs.
    EXPECT_EQ(geometry.Draws()[0].count, 18);
    EXPECT_TRUE(geometry.Draws()[1].additive);
}

}  // namespace
}  // namespace engine
