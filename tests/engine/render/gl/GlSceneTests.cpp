// What the 3D view shows: lit colours computed by hand from the light and ambient values,
// what lies behind the camera, fog, sky, shadows, transparency and static batches.

#include <array>
#include <memory>

#include "GlRenderTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneLighting.h"

namespace engine::test {
namespace {

class GlSceneTest : public GlRenderTest {
protected:
    // Plain lighting that is easy to work out: grey sky ambient 0.2 and ground ambient 0,
    // so a surface facing sideways gets 0.1 ambient; no fog, no sky, black background.
    SceneLighting& PlainLighting() {
        SceneLighting& lighting = scene.CreateObject("Lighting").AddComponent<SceneLighting>();
        lighting.ambientSkyColor = {0.2f, 0.2f, 0.2f, 1.0f};
        lighting.ambientGroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        lighting.fog = false;
        lighting.sky = false;
        return lighting;
    }
    DirectionalLight& Sun(const Vector3& euler, float intensity, bool shadows = false) {
        SceneObject& object = scene.CreateObject("Sun");
        object.GetTransform().SetEulerAngles(euler);
        DirectionalLight& sun = object.AddComponent<DirectionalLight>();
        sun.SetColor(Color::White());
        sun.SetIntensity(intensity);
        sun.SetShadows(shadows);
        return sun;
    }
    MeshRenderer& Box(const Vector3& position, const Vector3& scale, const Color& color, bool unlit = false) {
        SceneObject& object = scene.CreateObject("Box");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale(scale);
        MeshRenderer& mesh = object.AddComponent<MeshRenderer>();
        mesh.SetPrimitive(PrimitiveType::Box);
        mesh.SetMaterial(std::make_shared<Material>(color, nullptr, unlit));
        return mesh;
    }
    const RenderTarget& Draw(Camera& camera, int frames = 1) {
        if (!scene.IsAwake()) world.AwakeScene(scene);
        world.StepFrames(frames, 1.0f / 60.0f);
        return *camera.TargetTexture();
    }
};

struct LitCase {
    const char* name;
    float sunTurnDegrees;  // about y, away from shining straight at the face
    bool shadows;
    float expectedLight;  // ambient 0.1 + 0.5 × cos(turn), worked out by hand
};

void PrintTo(const LitCase& c, std::ostream* out) { *out << c.name; }

class GlLitColourTest : public GlSceneTest, public ::testing::WithParamInterface<LitCase> {};

TEST_P(GlLitColourTest, BoxInFrontCoversTheCentreInItsLitColour) {
    const LitCase& c = GetParam();
    PlainLighting();
    // The sun shines along +z, onto the box's face that looks back at the camera, then turns.
    Sun({0.0f, c.sunTurnDegrees, 0.0f}, 0.5f, c.shadows);
    Box({0.0f, 0.0f, 5.0f}, Vector3(2.0f), {0.8f, 0.4f, 0.2f, 1.0f});
    Camera& camera = AddCamera(64, 48);
    const RenderTarget& target = Draw(camera);
    EXPECT_PIXEL_NEAR(Centre(target), Rgb8(0.8f * c.expectedLight, 0.4f * c.expectedLight, 0.2f * c.expectedLight), 2)
        << c.name;
    // The corners look past the box (half its width at 5 units fills less than the view).
    EXPECT_PIXEL_NEAR(target.GetPixel(0, 0), Rgb8(0.0f, 0.0f, 0.0f), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Sun, GlLitColourTest,
                         ::testing::Values(LitCase{"head on", 0.0f, false, 0.1f + 0.5f},
                                           LitCase{"head on, shadows on", 0.0f, true, 0.1f + 0.5f},
                                           LitCase{"at 60 degrees", 60.0f, false, 0.1f + 0.5f * 0.5f},
                                           LitCase{"from behind the face", 180.0f, false, 0.1f}),
                         [](const ::testing::TestParamInfo<LitCase>& row) {
                             return std::string(row.param.shadows ? "Shadows" : "Plain") +
                                    std::to_string(static_cast<int>(row.param.sunTurnDegrees));
                         });

TEST_F(GlSceneTest, BoxBehindTheCameraIsNotDrawn) {
    PlainLighting();
    Sun({}, 1.0f);
    Box({0.0f, 0.0f, -5.0f}, Vector3(2.0f), {1.0f, 1.0f, 1.0f, 1.0f});
    Camera& camera = AddCamera(32, 32);
    camera.SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
    const RenderTarget& target = Draw(camera);
    EXPECT_PIXEL_NEAR(Centre(target), Rgb8(0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(renderer->LastFrameStats().meshesDrawn, 0);
    EXPECT_EQ(renderer->LastFrameStats().meshesCulled, 1);
}

TEST_F(GlSceneTest, UnlitMaterialShowsItsColourWhateverTheLight) {
    PlainLighting();
    Sun({}, 1.0f);
    Box({0.0f, 0.0f, 5.0f}, Vector3(2.0f), {0.3f, 0.6f, 0.9f, 1.0f}, true);
    Camera& camera = AddCamera(32, 32);
    EXPECT_PIXEL_NEAR(Centre(Draw(camera)), Rgb8(0.3f, 0.6f, 0.9f), 1);
}

TEST_F(GlSceneTest, FogTurnsFarSurfacesIntoTheFogColourAndLeavesNearOnesAlone) {
    SceneLighting& lighting = PlainLighting();
    lighting.fog = true;
    lighting.fogColor = {0.7f, 0.7f, 0.8f, 1.0f};
    lighting.fogStart = 10.0f;
    lighting.fogEnd = 20.0f;
    Box({-1.5f, 0.0f, 6.0f}, Vector3(2.0f), {1.0f, 0.0f, 0.0f, 1.0f}, true);   // nearer than fogStart
    Box({15.0f, 0.0f, 50.0f}, Vector3(8.0f), {1.0f, 0.0f, 0.0f, 1.0f}, true);  // beyond fogEnd
    Camera& camera = AddCamera(64, 64);
    const RenderTarget& target = Draw(camera);
    const Vector3 nearPixel = camera.WorldToScreenPoint({-1.5f, 0.0f, 5.0f});
    const Vector3 farPixel = camera.WorldToScreenPoint({15.0f, 0.0f, 46.0f});
    EXPECT_PIXEL_NEAR(target.GetPixel(int(nearPixel.x), int(nearPixel.y)), Rgb8(1.0f, 0.0f, 0.0f), 1);
    EXPECT_PIXEL_NEAR(target.GetPixel(int(farPixel.x), int(farPixel.y)), Rgb8(0.7f, 0.7f, 0.8f), 1);
}

TEST_F(GlSceneTest, SkyIsTheHorizonColourAheadTheTopColourAboveAndTheGroundColourBelow) {
    SceneLighting& lighting = PlainLighting();
    lighting.sky = true;
    lighting.skyTopColor = {0.0f, 0.0f, 1.0f, 1.0f};
    lighting.skyHorizonColor = {1.0f, 1.0f, 1.0f, 1.0f};
    lighting.skyGroundColor = {0.0f, 1.0f, 0.0f, 1.0f};
    Camera& camera = AddCamera(40, 120);
    camera.SetFieldOfView(160.0f);  // from 80 degrees up to 80 down
    const RenderTarget& target = Draw(camera);
    EXPECT_PIXEL_NEAR(target.GetPixel(20, 60), Rgb8(1.0f, 1.0f, 1.0f), 6);
    const RenderTarget::Rgba8 top = target.GetPixel(20, 119);
    EXPECT_LT(top[0], 40) << "near the top the sky is nearly all top colour";
    EXPECT_GT(top[2], 240);
    EXPECT_PIXEL_NEAR(target.GetPixel(20, 0), Rgb8(0.0f, 1.0f, 0.0f), 2);
}

TEST_F(GlSceneTest, SunShadowDarkensTheGroundUnderACoverToTheAmbientOnly) {
    PlainLighting();
    // Straight down, full strength: in shadow only the sky ambient (0.2, up-facing) is left.
    DirectionalLight& sun = Sun({90.0f, 0.0f, 0.0f}, 0.6f, true);
    sun.SetShadowStrength(1.0f);
    SceneObject& ground = scene.CreateObject("Ground");
    MeshRenderer& plane = ground.AddComponent<MeshRenderer>();
    plane.SetPrimitive(PrimitiveType::Plane);
    plane.SetMaterial(std::make_shared<Material>(Color{0.5f, 0.5f, 0.5f, 1.0f}));
    Box({0.0f, 3.0f, 0.0f}, {3.0f, 0.2f, 3.0f}, {1.0f, 1.0f, 1.0f, 1.0f});  // the cover
    Camera& camera = AddCamera(96, 96, {0.0f, 5.0f, -10.0f});
    camera.GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    const RenderTarget& target = Draw(camera);
    const Vector3 under = camera.WorldToScreenPoint({0.0f, 0.0f, 0.0f});
    const Vector3 open = camera.WorldToScreenPoint({3.5f, 0.0f, 0.0f});
    EXPECT_PIXEL_NEAR(target.GetPixel(int(under.x), int(under.y)), Rgb8(0.5f * 0.2f, 0.5f * 0.2f, 0.5f * 0.2f), 3);
    EXPECT_PIXEL_NEAR(target.GetPixel(int(open.x), int(open.y)), Rgb8(0.5f * 0.8f, 0.5f * 0.8f, 0.5f * 0.8f), 3);
}

// A mesh that casts no shadow (a first-person body, say) still shows, but leaves the ground
// under it in the sun, whether it moves or is static level geometry; the other caster's shadow stays.
class GlShadowlessTest : public GlSceneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GlShadowlessTest, AMeshThatCastsNoShadowLeavesTheGroundUnderItLit) {
    const bool isStatic = GetParam();
    PlainLighting();
    DirectionalLight& sun = Sun({90.0f, 0.0f, 0.0f}, 0.6f, true);
    sun.SetShadowStrength(1.0f);
    MeshRenderer& plane = scene.CreateObject("Ground").AddComponent<MeshRenderer>();
    plane.SetPrimitive(PrimitiveType::Plane);
    plane.SetMaterial(std::make_shared<Material>(Color{0.5f, 0.5f, 0.5f, 1.0f}));
    MeshRenderer& shadowless = Box({-2.5f, 3.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    MeshRenderer& cover = Box({2.5f, 3.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    shadowless.SetStatic(isStatic);
    cover.SetStatic(isStatic);
    shadowless.SetCastsShadows(false);
    EXPECT_TRUE(cover.CastsShadows()) << "meshes cast shadows unless told otherwise";
    Camera& camera = AddCamera(96, 96, {0.0f, 5.0f, -10.0f});
    camera.GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    const RenderTarget& target = Draw(camera, 3);
    const Vector3 underShadowless = camera.WorldToScreenPoint({-2.5f, 0.0f, 0.0f});
    const Vector3 underCover = camera.WorldToScreenPoint({2.5f, 0.0f, 0.0f});
    const Vector3 shown = camera.WorldToScreenPoint({-2.5f, 3.1f, 0.0f});  // its top, in the sun
    EXPECT_PIXEL_NEAR(target.GetPixel(int(underShadowless.x), int(underShadowless.y)), Rgb8(0.4f, 0.4f, 0.4f), 3);
    EXPECT_PIXEL_NEAR(target.GetPixel(int(underCover.x), int(underCover.y)), Rgb8(0.1f, 0.1f, 0.1f), 3);
    EXPECT_GT(target.GetPixel(int(shown.x), int(shown.y))[0], 150) << "the mesh itself still shows";
}

INSTANTIATE_TEST_SUITE_P(MovingAndStatic, GlShadowlessTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& row) { return row.param ? "Static" : "Moving"; });

TEST_F(GlSceneTest, TransparentSurfacesBlendFarthestFirstWhateverTheirOrderInTheScene) {
    PlainLighting();
    // Registered near first: drawn in that order the red would end up over the blue.
    Box({0.0f, 0.0f, 4.0f}, {2.0f, 2.0f, 0.1f}, {0.0f, 0.0f, 1.0f, 0.5f}, true);
    Box({0.0f, 0.0f, 8.0f}, {6.0f, 6.0f, 0.1f}, {1.0f, 0.0f, 0.0f, 0.5f}, true);
    Camera& camera = AddCamera(32, 32);
    // Over black: red at half, then blue at half over that.
    EXPECT_PIXEL_NEAR(Centre(Draw(camera)), Rgb8(0.25f, 0.0f, 0.5f), 2);
}

TEST_F(GlSceneTest, StaticGeometryDrawsAsOneBatchPerMaterialAndSquareOfGroundAndLooksTheSameAsUnbatched) {
    PlainLighting();
    Sun({30.0f, 20.0f, 0.0f}, 0.7f, true);
    auto stone = std::make_shared<Material>(Color{0.6f, 0.6f, 0.55f, 1.0f});
    auto wood = std::make_shared<Material>(Color{0.5f, 0.3f, 0.1f, 1.0f});
    for (int i = 0; i < 40; ++i) {
        MeshRenderer& box = Box({float(i % 8) * 1.5f - 5.0f, float(i / 8) * 1.5f - 3.0f, 12.0f}, Vector3(1.0f), {});
        box.SetMaterial(i % 2 == 0 ? stone : wood);
        box.SetStatic(true);
    }
    Camera& camera = AddCamera(80, 60);
    const RenderTarget& batched = Draw(camera);
    const RenderStats stats = renderer->LastFrameStats();
    // The boxes stand on two squares of ground (x below 0 and above): two materials on each.
    EXPECT_EQ(stats.staticBatches, 4);
    EXPECT_EQ(stats.meshesDrawn, 0);
    // The static part of the shadow map and the view: one draw per batch each, and one copy
    // of the static part into the map the view reads.
    EXPECT_EQ(stats.drawCalls, 9);
    const std::vector<std::uint8_t> batchedPixels(batched.Pixels().begin(), batched.Pixels().end());
    // Nothing moves: the next frame draws only the view's four batches.
    Draw(camera);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 4);

    renderer->SetBatchStatic(false);
    const RenderTarget& unbatched = Draw(camera);
    EXPECT_EQ(renderer->LastFrameStats().meshesDrawn, 40);
    int differing = 0;
    for (std::size_t i = 0; i < batchedPixels.size(); ++i) differing += std::abs(int(batchedPixels[i]) - int(unbatched.Pixels()[i])) > 2;
    // Batches carry their vertices already in the world, so an edge may land a pixel over.
    EXPECT_LT(differing, int(batchedPixels.size()) / 100) << "batched and unbatched views differ";
}

TEST_F(GlSceneTest, MovingAStaticObjectRebuildsTheBatchesAndShowsItWhereItIsNow) {
    PlainLighting();
    MeshRenderer& box = Box({20.0f, 0.0f, 5.0f}, Vector3(2.0f), {0.0f, 1.0f, 0.0f, 1.0f}, true);
    box.SetStatic(true);
    Camera& camera = AddCamera(32, 32);
    EXPECT_PIXEL_NEAR(Centre(Draw(camera)), Rgb8(0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(renderer->LastFrameStats().staticRebuilds, 1);
    Draw(camera);
    EXPECT_EQ(renderer->LastFrameStats().staticRebuilds, 0) << "nothing moved, nothing rebuilt";
    box.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    EXPECT_PIXEL_NEAR(Centre(Draw(camera)), Rgb8(0.0f, 1.0f, 0.0f), 0);
    EXPECT_EQ(renderer->LastFrameStats().staticRebuilds, 1);
    box.SetEnabled(false);
    EXPECT_PIXEL_NEAR(Centre(Draw(camera)), Rgb8(0.0f, 0.0f, 0.0f), 0);
}

TEST_F(GlSceneTest, SceneThatSaysNothingAboutLightGetsADefaultSunAndOneWithSettingsDoesNot) {
    // The box's top faces up; the default sun comes down at 50 degrees, so the top gets
    // more than the ambient alone.
    Box({0.0f, -2.0f, 6.0f}, {4.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
    // Looking down at 45 degrees from 3 up: the middle of the view meets the top at z 4.5.
    Camera& camera = AddCamera(32, 32, {0.0f, 3.0f, 0.0f});
    camera.GetTransform().SetEulerAngles({45.0f, 0.0f, 0.0f});
    const RenderTarget::Rgba8 defaults = Centre(Draw(camera));
    // With SceneLighting and no light: the sky ambient alone (0.2 on an up-facing surface).
    SceneLighting& lighting = PlainLighting();
    lighting.fog = false;
    const RenderTarget::Rgba8 ambientOnly = Centre(Draw(camera));
    EXPECT_PIXEL_NEAR(ambientOnly, Rgb8(0.2f, 0.2f, 0.2f), 2);
    EXPECT_GT(int(defaults[0]), int(ambientOnly[0]) + 100) << "the default sun lights the top";
}

}  // namespace
}  // namespace engine::test
