// Effects on screen (particles, billboards, trails), the shaders on OpenGL ES, and a
// steady frame of a full scene drawing without a single allocation.

#include <memory>

#include "GlRenderTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/render/Billboard.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/ScopeOverlay.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "support/AllocationCounter.h"

namespace engine::test {
namespace {

// Draws effects with sky and fog off, so a pixel holds only the camera's background and the effect
// under test.
class GlEffectsTest : public GlRenderTest {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone; without this check the
        // set-up would carry on with no renderer.
        if (IsSkipped()) return;
        SceneLighting& lighting = scene.CreateObject("Lighting").AddComponent<SceneLighting>();
        lighting.sky = false;
        lighting.fog = false;
    }
    // Wakes the scene on the first call only, so it can be called again for more frames. The
    // camera must have a target texture, since the pointer is dereferenced; the result refers to
    // that live target, not to a copy.
    const RenderTarget& Draw(Camera& camera, int frames = 1) {
        if (!scene.IsAwake()) world.AwakeScene(scene);
        world.StepFrames(frames, 1.0f / 60.0f);
        return *camera.TargetTexture();
    }
};

TEST_F(GlEffectsTest, BillboardFacesTheCameraAndCoversItsSize) {
    Camera& camera = AddCamera(64, 64);
    SceneObject& object = scene.CreateObject("Flash");
    object.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    Billboard& flash = object.AddComponent<Billboard>();
    flash.size = {1.0f, 1.0f};
    flash.soft = false;
    flash.color = {1.0f, 1.0f, 0.0f, 1.0f};
    const RenderTarget& target = Draw(camera);
    EXPECT_EQ(Centre(target), (RenderTarget::Rgba8{255, 255, 0, 255}));
    // 1 unit at 5 units in a 60-degree view of 64 pixels: 64 / (2 × 5 × tan 30°) = 11 pixels across.
    int covered = 0;
    // Counts lit pixels along the middle row, each comparison adding 0 or 1. The tolerance of one
    // allows for where the edges fall between pixel centres.
    for (int x = 0; x < 64; ++x) covered += target.GetPixel(x, 32)[0] > 128;
    EXPECT_NEAR(covered, 11, 1);
    EXPECT_EQ(renderer->LastFrameStats().effectQuads, 1);
}

TEST_F(GlEffectsTest, AdditiveParticlesBrightenWhatIsBehindThem) {
    Camera& camera = AddCamera(32, 32);
    camera.SetBackgroundColor({0.2f, 0.2f, 0.2f, 1.0f});
    SceneObject& object = scene.CreateObject("Sparks");
    object.GetTransform().SetPosition({0.0f, 0.0f, 5.0f});
    ParticleBurst& burst = object.AddComponent<ParticleBurst>();
    burst.count = 8;
    // No speed keeps all the dots on the object's position, and equal minimum and maximum values
    // leave nothing to chance. A lifetime of 10 seconds far outlasts the one frame drawn.
    burst.minSpeed = burst.maxSpeed = 0.0f;
    burst.minLifetime = burst.maxLifetime = 10.0f;
    burst.startSize = burst.endSize = 2.0f;
    burst.startColor = burst.endColor = {0.1f, 0.1f, 0.1f, 1.0f};
    burst.additive = true;
    const RenderTarget& target = Draw(camera);
    // Eight soft dots at one place: at their middle each adds its full 0.1.
    EXPECT_PIXEL_NEAR(Centre(target), Rgb8(0.2f + 8 * 0.1f, 0.2f + 8 * 0.1f, 0.2f + 8 * 0.1f), 4);
    // 0.2 + 8 × 0.1 is already full white, so extra dots could not show in the pixel; the quad
    // count catches them.
    EXPECT_EQ(renderer->LastFrameStats().effectQuads, 8);
}

TEST_F(GlEffectsTest, TrailDrawsTheRecentPathOfAMovingObject) {
    Camera& camera = AddCamera(64, 64);
    SceneObject& bullet = scene.CreateObject("Bullet");
    TrailRenderer& trail = bullet.AddComponent<TrailRenderer>();
    trail.time = 1.0f;
    trail.startWidth = trail.endWidth = 0.3f;
    trail.startColor = trail.endColor = {1.0f, 1.0f, 1.0f, 1.0f};
    trail.additive = false;
    // The scene wakes before the first move, and the loop steps the world after each one, so that
    // the trail sees every position. Draw would not do, as it steps without moving the object.
    world.AwakeScene(scene);
    // Across the view, 5 units ahead, from left to right.
    for (int i = 0; i <= 10; ++i) {
        // Runs from x = -2 to x = 2 in eleven steps, about 0.18 seconds in all. That is well
        // within the trail's time of 1 second, so the oldest part is still there to check.
        bullet.GetTransform().SetPosition({-2.0f + 0.4f * float(i), 0.0f, 5.0f});
        world.Step(1.0f / 60.0f);
    }
    const RenderTarget& target = *camera.TargetTexture();
    // The object has passed x = -1 and stopped at 2, so only the trail can colour this point. The
    // second point is 1 unit higher, far outside the trail's half width of 0.15.
    const Vector3 behind = camera.WorldToScreenPoint({-1.0f, 0.0f, 5.0f});
    const Vector3 above = camera.WorldToScreenPoint({-1.0f, 1.0f, 5.0f});
    EXPECT_EQ(target.GetPixel(int(behind.x), int(behind.y)), (RenderTarget::Rgba8{255, 255, 255, 255}));
    EXPECT_EQ(target.GetPixel(int(above.x), int(above.y)), (RenderTarget::Rgba8{0, 0, 0, 255}));
}

TEST_F(GlEffectsTest, SteadyFramesOfAFullSceneAllocateNothing) {
    DirectionalLight& sun = scene.CreateObject("Sun").AddComponent<DirectionalLight>();
    sun.GetTransform().SetEulerAngles({50.0f, 30.0f, 0.0f});
    auto stone = std::make_shared<Material>(Color{0.6f, 0.6f, 0.6f, 1.0f});
    auto glass = std::make_shared<Material>(Color{0.5f, 0.7f, 1.0f, 0.4f});
    // The remainders by 3, 5 and 2 run through every combination in 30 objects, so each mix of
    // shape, material and static or moving occurs.
    for (int i = 0; i < 30; ++i) {
        SceneObject& object = scene.CreateObject("Piece");
        object.GetTransform().SetPosition({float(i % 6) - 3.0f, float(i / 6) - 2.0f, 10.0f});
        MeshRenderer& mesh = object.AddComponent<MeshRenderer>();
        mesh.SetPrimitive(i % 3 == 0 ? PrimitiveType::Sphere : PrimitiveType::Box);
        mesh.SetMaterial(i % 5 == 0 ? glass : stone);
        mesh.SetStatic(i % 2 == 0);
    }
    SceneObject& sparks = scene.CreateObject("Sparks");
    sparks.GetTransform().SetPosition({0.0f, 0.0f, 6.0f});
    ParticleBurst& burst = sparks.AddComponent<ParticleBurst>();
    burst.emissionRate = 60.0f;
    scene.CreateObject("Tracer").AddComponent<TrailRenderer>();
    scene.CreateObject("Scope").AddComponent<ScopeOverlay>().opacity = 0.5f;
    SceneObject& hud = scene.CreateObject("Hud");
    hud.AddComponent<Canvas>();
    SceneObject& label = hud.CreateChild("Counter");
    label.AddComponent<UiRect>();
    Text& text = label.AddComponent<Text>();
    text.SetText("3 / 7");
    SceneObject& bar = hud.CreateChild("Bar");
    bar.AddComponent<UiRect>();
    Image& fill = bar.AddComponent<Image>();
    fill.SetImageType(ImageType::Filled);
    fill.SetFillMethod(FillMethod::Radial360);
    Camera& camera = AddCamera(64, 48);
    camera.SetTargetTexture(nullptr);  // to the screen, where the interface goes too
    world.AwakeScene(scene);
    world.StepFrames(30, 1.0f / 60.0f);  // warm-up: GPU copies made, buffers grown, glyphs drawn
    // Counting has to start after the warm-up, or its one-time allocations would fail the test.
    testsupport::AllocationCounter counter;
    for (int i = 0; i < 20; ++i) {
        // A new amount each frame, from 0 to 0.95, so the interface is not merely repeating an
        // unchanged picture.
        fill.SetFillAmount(float(i) / 20.0f);
        world.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(counter.Count(), 0u);
    // A count of zero would prove little if nothing had been drawn; these show that batches,
    // effects and interface were all at work in the last frame.
    EXPECT_GT(renderer->LastFrameStats().staticBatches, 0);
    EXPECT_GT(renderer->LastFrameStats().effectQuads, 0);
    EXPECT_GT(renderer->LastFrameStats().uiVertices, 0);
}

// Stands outside the fixture because it needs an OpenGL ES context of its own in place of the
// shared one.
TEST(GlEsShaders, EveryProgramCompilesAndDrawsOnOpenGlEs3) {
    GlContextOptions options;
    options.width = 32;
    options.height = 32;
    options.hidden = true;
    options.api = GlApi::Es;
    std::string why;
    // Declared before the world and the renderer, so it is destroyed after them and outlives their
    // GL objects.
    auto context = GlContext::TryCreate(options, &why);
    if (!context) GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << why;
    testsupport::PinGlDrivers();
    ASSERT_TRUE(context->IsEs());
    World world;
    Scene& scene = world.CreateScene("Es");
    GlRendererOptions rendererOptions;
    rendererOptions.fontPath = FontPath();
    std::shared_ptr<GlRenderer> renderer;
    // The pointer is declared outside the macro because the assignment runs in a nested block. A
    // throwing constructor ends the test here, before the null renderer could be used.
    ASSERT_NO_THROW(renderer = std::make_shared<GlRenderer>(world, rendererOptions));
    EXPECT_TRUE(renderer->IsEs());
    world.GetModule<RenderModule>().SetRenderer(renderer);
    SceneObject& cameraObject = scene.CreateObject("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.SetTargetTexture(std::make_shared<RenderTarget>(16, 16));
    scene.CreateObject("Sun").AddComponent<DirectionalLight>();
    SceneObject& box = scene.CreateObject("Box");
    box.GetTransform().SetPosition({0.0f, 0.0f, 4.0f});
    // Unlit, so the expected pixel is the plain material colour whatever the sun adds.
    box.AddComponent<MeshRenderer>().SetMaterial(std::make_shared<Material>(Color{1.0f, 0.0f, 0.0f, 1.0f}, nullptr, true));
    world.AwakeScene(scene);
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(camera.TargetTexture()->GetPixel(8, 8), (RenderTarget::Rgba8{255, 0, 0, 255}));
}

}  // namespace
}  // namespace engine::test
