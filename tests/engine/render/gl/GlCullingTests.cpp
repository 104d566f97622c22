// What the renderer leaves out and where it shades more cheaply, seen from outside: what lies
// outside the view is not drawn, what lies outside the view but between the sun and what is
// seen still casts its shadow into it, and only what is far away and small on the screen is
// lit and fogged per vertex, looking as it did lit per pixel.

#include <memory>
#include <string>
#include <tuple>

#include "GlRenderTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneLighting.h"

namespace engine::test {
namespace {

class GlCullingTest : public GlRenderTest {
protected:
    SceneLighting& Lighting(bool fog) {
        SceneLighting& lighting = scene.CreateObject("Lighting").AddComponent<SceneLighting>();
        lighting.ambientSkyColor = {0.2f, 0.2f, 0.2f, 1.0f};
        lighting.ambientGroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        lighting.fog = fog;
        lighting.fogStart = 20.0f;
        lighting.fogEnd = 600.0f;
        lighting.sky = false;
        return lighting;
    }
    void Sun(const Vector3& euler) {
        SceneObject& object = scene.CreateObject("Sun");
        object.GetTransform().SetEulerAngles(euler);
        DirectionalLight& sun = object.AddComponent<DirectionalLight>();
        sun.SetColor(Color::White());
        sun.SetIntensity(0.6f);
        sun.SetShadows(true);
        sun.SetShadowStrength(1.0f);
    }
    MeshRenderer& Box(const Vector3& position, const Vector3& scale, bool isStatic,
                      const Color& color = {1.0f, 1.0f, 1.0f, 1.0f}, bool unlit = false) {
        SceneObject& object = scene.CreateObject("Box");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale(scale);
        MeshRenderer& mesh = object.AddComponent<MeshRenderer>();
        mesh.SetPrimitive(PrimitiveType::Box);
        mesh.SetMaterial(std::make_shared<Material>(color, nullptr, unlit));
        mesh.SetStatic(isStatic);
        return mesh;
    }
    const RenderTarget& Draw(Camera& camera) {
        if (!scene.IsAwake()) world.AwakeScene(scene);
        world.Step(1.0f / 60.0f);
        return *camera.TargetTexture();
    }
};

// --- The view -----------------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    Vector3 position;
    bool seen;
};

class GlViewCullingTest : public GlCullingTest, public ::testing::WithParamInterface<std::tuple<PlaceCase, bool>> {};

TEST_P(GlViewCullingTest, WhatLiesOutsideTheViewIsNotDrawnAndWhatLiesInsideIs) {
    const auto& [place, isStatic] = GetParam();
    Lighting(false);
    // A box the camera sees, and the box of the row, each on its own square of ground; unlit,
    // so that their colours are exact.
    Box({0.0f, 0.0f, 10.0f}, Vector3(2.0f), isStatic, {0.0f, 1.0f, 0.0f, 1.0f}, true);
    Box(place.position, Vector3(8.0f), isStatic, {1.0f, 0.0f, 0.0f, 1.0f}, true);
    Camera& camera = AddCamera(64, 64);
    camera.SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
    const RenderTarget& target = Draw(camera);
    const RenderStats& stats = renderer->LastFrameStats();
    if (isStatic) {
        EXPECT_EQ(stats.staticBatches, place.seen ? 2 : 1);
    } else {
        EXPECT_EQ(stats.meshesDrawn, place.seen ? 2 : 1);
        EXPECT_EQ(stats.meshesCulled, place.seen ? 0 : 1);
    }
    // The box the camera sees is there whatever was left out.
    EXPECT_EQ(Centre(target)[1], 255);
    if (place.seen) {
        const Vector3 p = camera.WorldToScreenPoint(place.position);
        EXPECT_EQ(target.GetPixel(int(p.x), int(p.y))[0], 255) << "the box in view is not drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, GlViewCullingTest,
    ::testing::Combine(::testing::Values(PlaceCase{"InViewToTheLeft", {-40.0f, 0.0f, 100.0f}, true},
                                         PlaceCase{"BesideTheView", {80.0f, 0.0f, 10.0f}, false},
                                         PlaceCase{"BehindTheCamera", {0.0f, 0.0f, -60.0f}, false},
                                         PlaceCase{"BeyondTheFarPlane", {0.0f, 0.0f, 2000.0f}, false}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<PlaceCase, bool>>& row) {
        return std::string(std::get<0>(row.param).name) + (std::get<1>(row.param) ? "Static" : "Moving");
    });

// --- The shadow's reach ---------------------------------------------------------------------------

class GlShadowReachTest : public GlCullingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GlShadowReachTest, ACasterOutsideTheViewButInTheSunsReachStillCasts) {
    const bool isStatic = GetParam();
    Lighting(false);
    Sun({90.0f, 0.0f, 0.0f});  // straight down
    SceneObject& groundObject = scene.CreateObject("Ground");
    groundObject.GetTransform().SetLocalScale({6.0f, 1.0f, 6.0f});
    MeshRenderer& ground = groundObject.AddComponent<MeshRenderer>();
    ground.SetPrimitive(PrimitiveType::Plane);
    ground.SetMaterial(std::make_shared<Material>(Color{0.5f, 0.5f, 0.5f, 1.0f}));
    // Above and behind the camera, which looks down ahead: out of the view, but between the
    // sun and the ground the camera sees, over the point at x = -4 only.
    MeshRenderer& cover = Box({-4.0f, 20.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, isStatic);
    // Far off to the side, beyond where any shadow the view shows can come from.
    Box({400.0f, 20.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, false);
    Camera& camera = AddCamera(96, 96, {0.0f, 12.0f, -6.0f});
    camera.GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    const auto at = [&](const RenderTarget& target, float x) {
        const Vector3 p = camera.WorldToScreenPoint({x, 0.0f, 0.0f});
        return target.GetPixel(int(p.x), int(p.y));
    };
    ASSERT_LT(camera.WorldToScreenPoint(cover.WorldBounds().Center()).z, 0.0f) << "the cover must lie behind the camera";
    const RenderTarget& target = Draw(camera);
    const RenderStats& stats = renderer->LastFrameStats();
    EXPECT_PIXEL_NEAR(at(target, -4.0f), Rgb8(0.5f * 0.2f, 0.5f * 0.2f, 0.5f * 0.2f), 3) << "the cover casts no shadow";
    EXPECT_PIXEL_NEAR(at(target, 4.0f), Rgb8(0.5f * 0.8f, 0.5f * 0.8f, 0.5f * 0.8f), 3);
    // Neither box is drawn in the view; the cover alone goes into the shadow map.
    EXPECT_EQ(stats.meshesCulled, isStatic ? 1 : 2);
    EXPECT_EQ(stats.meshesDrawn, 1);    // the ground
    EXPECT_EQ(stats.shadowCasters, 2);  // the ground and the cover
}

INSTANTIATE_TEST_SUITE_P(MovingAndStatic, GlShadowReachTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Static" : "Moving"; });

// --- Far shading ----------------------------------------------------------------------------------

struct FarCase {
    const char* name;
    float distance;       // along the view, world units
    float size;           // the box's side, world units
    float fieldOfView;    // degrees
    bool far;             // lit and fogged per vertex
};

class GlFarShadingTest : public GlCullingTest, public ::testing::WithParamInterface<FarCase> {};

TEST_P(GlFarShadingTest, OnlyWhatIsFarAndSmallOnTheScreenIsShadedPerVertexAndItLooksTheSame) {
    const FarCase& c = GetParam();
    Lighting(true);
    Sun({30.0f, 20.0f, 0.0f});
    Box({0.0f, 0.0f, c.distance}, Vector3(c.size), false, {0.8f, 0.5f, 0.3f, 1.0f});
    Camera& camera = AddCamera(128, 128);
    camera.SetFieldOfView(c.fieldOfView);
    camera.SetFarClipPlane(2000.0f);
    const RenderTarget::Rgba8 shaded = Centre(Draw(camera));
    EXPECT_EQ(renderer->LastFrameStats().farDraws, c.far ? 1 : 0);
    // Before the frame savings every pixel was lit and fogged on its own.
    renderer->SetFrameSavings(false);
    const RenderTarget::Rgba8 perPixel = Centre(Draw(camera));
    EXPECT_EQ(renderer->LastFrameStats().farDraws, 0);
    EXPECT_PIXEL_NEAR(shaded, perPixel, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlFarShadingTest,
                         ::testing::Values(FarCase{"SmallAndFar", 200.0f, 8.0f, 60.0f, true},
                                           FarCase{"Near", 12.0f, 2.0f, 60.0f, false},
                                           FarCase{"FarButLarge", 300.0f, 120.0f, 60.0f, false},
                                           FarCase{"FarThroughTheScope", 200.0f, 8.0f, 4.0f, false}),
                         [](const ::testing::TestParamInfo<FarCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace engine::test
