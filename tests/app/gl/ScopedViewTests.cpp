// The shipped game drawn in-process, the first level with the scope down and up: the view
// through the lens is as bright as the same ground seen without the scope (the scope
// magnifies, it does not dim). LONGSHOT_SCREENS_CAPTURE_DIR, when set, names a folder the two
// captures are written to for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/KeyboardControls.h"
#include "engine/core/Keyboard.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/platform/GlContext.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderTargetPng.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/gun/GunController.h"
#include "support/GlDriverPin.h"
#include "support/SharedGlContext.h"

namespace {

namespace fs = std::filesystem;
const fs::path kContent = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// Mean brightness (0 to 255, the channels' average) of the square of half-size `half` around
/// the centre of `target`, leaving out a band of `gap` pixels along the two centre lines
/// (the cross hairs and the aim mark).
double CentreBrightness(const engine::RenderTarget& target, int half, int gap) {
    const int cx = target.Width() / 2;
    const int cy = target.Height() / 2;
    double sum = 0.0;
    int count = 0;
    for (int y = cy - half; y <= cy + half; ++y) {
        for (int x = cx - half; x <= cx + half; ++x) {
            if (std::abs(x - cx) < gap || std::abs(y - cy) < gap) continue;
            const engine::RenderTarget::Rgba8 p = target.GetPixel(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

class ScopedViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (testsupport::SharedGlContext(why) == nullptr) GTEST_SKIP() << "no OpenGL context on this machine: " << why;
        engine::Screen::SetSize(kWidth, kHeight);
        engine::Keyboard::Reset();
        engine::GlRendererOptions options;
        options.fontPath = kContent / "fonts/DejaVuSans.ttf";
        renderer = std::make_shared<engine::GlRenderer>(world, options);
        world.GetModule<engine::RenderModule>().SetRenderer(renderer);
        content = app::GameApp::Start(world, kContent);
        for (int i = 0; i < 120 && game::GunController::Current() == nullptr; ++i) Frame();
        ASSERT_NE(game::GunController::Current(), nullptr) << "the game scene never started";
        Frames(40);  // the black patch over the level's start has faded
        app::KeyboardControls::Ensure(world);
    }
    void TearDown() override {
        if (renderer) world.GetModule<engine::RenderModule>().SetRenderer(nullptr);
        renderer.reset();
        engine::Keyboard::Reset();
        engine::PhysicsLayers::Reset();
    }
    void Frame() {
        scenes.WaitUntilPrepared();
        mapper.Update(kFrame);
        world.Step(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    std::unique_ptr<engine::RenderTarget> Capture(const std::string& what) {
        auto target = std::make_unique<engine::RenderTarget>(kWidth, kHeight, 24, 4);
        renderer->CaptureScreen(*target);
        if (const char* dir = std::getenv("LONGSHOT_SCREENS_CAPTURE_DIR")) {
            fs::create_directories(dir);
            engine::WritePng(fs::path(dir) / (what + ".png"), *target);
        }
        return target;
    }

    engine::ScopedDataDirectory data;
    engine::World world;
    std::shared_ptr<engine::GlRenderer> renderer;
    app::GameContent content;
    engine::SceneManager& scenes = world.GetModule<engine::SceneManager>();
    engine::InputMapper mapper{world};
};

TEST_F(ScopedViewTest, TheViewThroughTheScopeIsAsBrightAsTheSameGroundWithoutIt) {
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const float normalFov = camera->FieldOfView();
    const auto unscoped = Capture("view-unscoped");

    mapper.KeyDown(engine::Key::Space);
    Frames(60);  // a second: the zoom takes a quarter of that
    ASSERT_EQ(game::GunController::Current()->State().Value(), game::EGunState::Zoomed);
    const float zoomedFov = engine::Camera::Main()->FieldOfView();
    ASSERT_LT(zoomedFov, normalFov);
    const auto scoped = Capture("view-scoped");
    mapper.KeyUp(engine::Key::Space);
    Frames(2);

    // The same patch of ground: a square well inside the lens through the scope, and the
    // square it magnifies without it.
    const double magnification = std::tan(normalFov * 0.5 * M_PI / 180.0) / std::tan(zoomedFov * 0.5 * M_PI / 180.0);
    const int scopedHalf = kHeight / 6;
    const int unscopedHalf = std::max(8, static_cast<int>(std::lround(scopedHalf / magnification)));
    const double through = CentreBrightness(*scoped, scopedHalf, 8);
    const double without = CentreBrightness(*unscoped, unscopedHalf, 3);
    ASSERT_GT(without, 20.0) << "the level is drawn";
    EXPECT_GT(through, 0.9 * without) << "through the scope " << through << ", without it " << without
                                      << " (magnification " << magnification << ")";
    EXPECT_LT(through, 1.1 * without) << "through the scope " << through << ", without it " << without;
}

}  // namespace
