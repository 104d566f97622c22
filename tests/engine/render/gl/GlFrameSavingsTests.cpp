// What keeps a frame within a phone's budget, seen from outside: the 3D view drawn below the
// screen's resolution with the interface still sharp, the frame savings leaving the picture
// as it was, and the static part of the shadow map drawn once while moving casters' shadows
// follow them.

#include <cstdlib>
#include <memory>
#include <vector>

#include "GlRenderTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneLighting.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace engine::test {
namespace {

class GlFrameSavingsTest : public GlRenderTest {
protected:
    SceneLighting& Lighting(bool fog, bool sky) {
        SceneLighting& lighting = scene.CreateObject("Lighting").AddComponent<SceneLighting>();
        lighting.ambientSkyColor = {0.2f, 0.2f, 0.2f, 1.0f};
        lighting.ambientGroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
        lighting.fog = fog;
        lighting.fogStart = 8.0f;
        lighting.fogEnd = 40.0f;
        lighting.sky = sky;
        return lighting;
    }
    DirectionalLight& Sun(const Vector3& euler) {
        SceneObject& object = scene.CreateObject("Sun");
        object.GetTransform().SetEulerAngles(euler);
        DirectionalLight& sun = object.AddComponent<DirectionalLight>();
        sun.SetColor(Color::White());
        sun.SetIntensity(0.6f);
        sun.SetShadows(true);
        sun.SetShadowStrength(1.0f);
        return sun;
    }
    MeshRenderer& Box(const Vector3& position, const Vector3& scale, std::shared_ptr<Material> material, bool isStatic) {
        SceneObject& object = scene.CreateObject("Box");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetLocalScale(scale);
        MeshRenderer& mesh = object.AddComponent<MeshRenderer>();
        mesh.SetPrimitive(PrimitiveType::Box);
        mesh.SetMaterial(std::move(material));
        mesh.SetStatic(isStatic);
        return mesh;
    }
    MeshRenderer& Ground(float size) {
        SceneObject& object = scene.CreateObject("Ground");
        object.GetTransform().SetLocalScale({size, 1.0f, size});
        MeshRenderer& plane = object.AddComponent<MeshRenderer>();
        plane.SetPrimitive(PrimitiveType::Plane);
        plane.SetMaterial(std::make_shared<Material>(Color{0.5f, 0.5f, 0.5f, 1.0f}));
        plane.SetStatic(true);
        return plane;
    }
    const RenderTarget& Draw(Camera& camera, int frames = 1) {
        if (!scene.IsAwake()) world.AwakeScene(scene);
        world.StepFrames(frames, 1.0f / 60.0f);
        return *camera.TargetTexture();
    }
    static std::vector<std::uint8_t> Copy(const RenderTarget& target) {
        return {target.Pixels().begin(), target.Pixels().end()};
    }
};

TEST_F(GlFrameSavingsTest, RenderScaleDrawsTheViewSmallerWhileTheInterfaceStaysSharp) {
    Lighting(false, false);
    // A red wall filling the view, unlit so that its colour is exact.
    Box({0.0f, 0.0f, 6.0f}, {40.0f, 40.0f, 0.2f}, std::make_shared<Material>(Color{1.0f, 0.0f, 0.0f, 1.0f}, nullptr, true),
        false);
    scene.CreateObject("Camera").AddComponent<Camera>();  // draws to the screen
    // A white line one pixel wide at x = 41.
    SceneObject& canvasObject = scene.CreateObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    canvas.SetScaleMode(CanvasScaleMode::ConstantPixelSize);
    canvas.SetConstantScaleFactor(1.0f);
    SceneObject& line = canvasObject.CreateChild("Line");
    UiRect& rect = line.AddComponent<UiRect>();
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetPivot({0.0f, 0.0f});
    rect.SetAnchoredPosition({41.0f, 0.0f});
    rect.SetSizeDelta({1.0f, 120.0f});
    line.AddComponent<Image>().SetColor(Color::White());
    world.AwakeScene(scene);

    const RenderTarget::Rgba8 red{255, 0, 0, 255};
    const RenderTarget::Rgba8 white{255, 255, 255, 255};
    for (float scale : {1.0f, 0.5f, 0.25f}) {
        SCOPED_TRACE(scale);
        renderer->SetRenderScale(RenderScale::Fixed(scale));
        world.Step(1.0f / 60.0f);
        RenderTarget target(160, 120);
        renderer->CaptureScreen(target);
        EXPECT_FLOAT_EQ(renderer->LastFrameStats().renderScale, scale);
        EXPECT_FLOAT_EQ(renderer->CurrentRenderScale(), scale);
        // The view is there, stretched to the whole screen...
        EXPECT_EQ(target.GetPixel(80, 60), red);
        EXPECT_EQ(target.GetPixel(2, 2), red);
        EXPECT_EQ(target.GetPixel(157, 117), red);
        // ...and the interface is drawn at the screen's own pixels: no blur on either side.
        EXPECT_EQ(target.GetPixel(41, 60), white);
        EXPECT_EQ(target.GetPixel(40, 60), red);
        EXPECT_EQ(target.GetPixel(42, 60), red);
    }
    EXPECT_EQ(renderer->GetRenderScale(), RenderScale::Fixed(0.25f));
}

TEST_F(GlFrameSavingsTest, SavingsLeaveThePictureAsItWasWithFogSkyShadowsTexturesAndAMovingCaster) {
    Lighting(true, true);
    Sun({50.0f, -30.0f, 0.0f});
    Ground(6.0f);
    Texture checker(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 90;
            checker.SetPixel(x, y, {v, v, v, 255});
        }
    }
    auto textured = std::make_shared<Material>(Color{0.9f, 0.7f, 0.5f, 1.0f}, std::make_shared<Texture>(checker));
    auto plain = std::make_shared<Material>(Color{0.3f, 0.6f, 0.3f, 1.0f});
    for (int i = 0; i < 12; ++i) {
        Box({float(i % 4) * 4.0f - 6.0f, 1.0f, float(i / 4) * 10.0f + 2.0f}, {1.5f, 2.0f, 1.5f}, i % 2 == 0 ? textured : plain,
            true);
    }
    MeshRenderer& mover = Box({1.0f, 2.0f, 6.0f}, {1.0f, 3.0f, 1.0f}, plain, false);
    Camera& camera = AddCamera(120, 90, {0.0f, 6.0f, -8.0f});
    camera.GetTransform().LookAt({0.0f, 0.0f, 10.0f});
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        mover.GetTransform().SetPosition({1.0f + float(frame) * 1.5f, 2.0f, 6.0f});
        renderer->SetFrameSavings(true);
        const std::vector<std::uint8_t> saving = Copy(Draw(camera));
        renderer->SetFrameSavings(false);
        const std::vector<std::uint8_t> before = Copy(Draw(camera));
        int differing = 0;
        for (std::size_t i = 0; i < saving.size(); i += 4) {
            int worst = 0;
            for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(saving[i + c]) - int(before[i + c])));
            differing += worst > 3 ? 1 : 0;
        }
        // The two maps' texels fall on different grids: a shadow's edge may move by a pixel.
        EXPECT_LT(differing, int(saving.size() / 4) / 50) << "the frame savings changed the picture";
    }
}

TEST_F(GlFrameSavingsTest, StaticShadowsAreDrawnOnceAndAMovingCastersShadowFollowsIt) {
    Lighting(false, false);
    Sun({90.0f, 0.0f, 0.0f});  // straight down
    Ground(3.0f);
    auto white = std::make_shared<Material>(Color{1.0f, 1.0f, 1.0f, 1.0f});
    MeshRenderer& cover = Box({-4.0f, 3.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, white, true);
    MeshRenderer& mover = Box({4.0f, 3.0f, 0.0f}, {2.0f, 0.2f, 2.0f}, white, false);
    Camera& camera = AddCamera(96, 96, {0.0f, 12.0f, -6.0f});
    camera.GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    const auto at = [&](const RenderTarget& target, float x) {
        const Vector3 p = camera.WorldToScreenPoint({x, 0.0f, 0.0f});
        return target.GetPixel(int(p.x), int(p.y));
    };
    const RenderTarget::Rgba8 shade = Rgb8(0.5f * 0.2f, 0.5f * 0.2f, 0.5f * 0.2f);  // sky ambient only
    const RenderTarget::Rgba8 lit = Rgb8(0.5f * 0.8f, 0.5f * 0.8f, 0.5f * 0.8f);
    const RenderTarget& first = Draw(camera);
    EXPECT_EQ(renderer->LastFrameStats().staticShadowRedraws, 1);
    EXPECT_PIXEL_NEAR(at(first, -4.0f), shade, 3);
    EXPECT_PIXEL_NEAR(at(first, 4.0f), shade, 3);
    EXPECT_PIXEL_NEAR(at(first, 0.0f), lit, 3);
    // Where the mover goes, and a point it shaded before that is in the sun again.
    const struct {
        float x;
        float uncovered;
    } moves[] = {{0.0f, 4.0f}, {-1.0f, 0.5f}, {4.0f, -1.5f}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.x);
        mover.GetTransform().SetPosition({move.x, 3.0f, 0.0f});
        const RenderTarget& target = Draw(camera);
        EXPECT_EQ(renderer->LastFrameStats().staticShadowRedraws, 0);
        EXPECT_PIXEL_NEAR(at(target, -4.0f), shade, 3);
        EXPECT_PIXEL_NEAR(at(target, move.x), shade, 3);
        EXPECT_PIXEL_NEAR(at(target, move.uncovered), lit, 3);
    }
    // Static geometry that moves is drawn into the map again.
    cover.GetTransform().SetPosition({-4.0f, 3.5f, 0.0f});
    Draw(camera);
    EXPECT_EQ(renderer->LastFrameStats().staticShadowRedraws, 1);

    // A caster that keeps still for half a second joins the static part (one redraw), and
    // leaves it again the moment it moves, its shadow still following it.
    int redraws = 0;
    for (int frame = 0; frame < 40; ++frame) {
        Draw(camera);
        redraws += renderer->LastFrameStats().staticShadowRedraws;
    }
    EXPECT_EQ(redraws, 1);
    EXPECT_PIXEL_NEAR(at(*camera.TargetTexture(), 4.0f), shade, 3);
    mover.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    const RenderTarget& moved = Draw(camera);
    EXPECT_EQ(renderer->LastFrameStats().staticShadowRedraws, 1);
    EXPECT_PIXEL_NEAR(at(moved, 4.0f), lit, 3);
    EXPECT_PIXEL_NEAR(at(moved, 0.0f), shade, 3);
}

}  // namespace
}  // namespace engine::test
