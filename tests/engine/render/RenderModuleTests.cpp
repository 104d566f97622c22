/*
 * Checks when and in what order the render module asks its renderer to draw the world's cameras.
 * Fake renderers take the place of real drawing and record their calls, so each test compares a
 * list of calls with the expected one. A test usually adds cameras, wakes the scene, installs the
 * fake and steps the world, which draws one frame. Other tests draw a camera directly, make a draw
 * fail, or switch cameras during a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/IRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderTarget.h"

using engine::Camera;
using engine::RenderModule;
using engine::RenderTarget;
using engine::World;

namespace {

/// Notes each draw; can be told to fail on one camera or to run something while drawing.
class FakeRenderer : public engine::IRenderer {
public:
    // Compares both pointers, so whole lists can be checked at once for camera, target and order.
    // A null target stands for the screen.
    struct Draw {
        Camera* camera;
        RenderTarget* target;
        friend bool operator==(const Draw&, const Draw&) = default;
    };

    // The draw is noted before the callback and the exception, so a draw that fails still appears
    // in the list.
    void Render(Camera& camera, RenderTarget* target) override {
        draws.push_back({&camera, target});
        if (onDraw) onDraw(camera);
        if (&camera == failOn) throw std::runtime_error("shader missing");
    }

    std::vector<Draw> draws;
    // Matched by address; null lets every camera succeed.
    Camera* failOn = nullptr;
    std::function<void(Camera&)> onDraw;
};

using Draws = std::vector<FakeRenderer::Draw>;

class RenderModuleTest : public ::testing::Test {
protected:
    Camera& AddCamera(const char* name, float depth = 0.0f) {
        Camera& camera = scene.CreateObject(name).AddComponent<Camera>();
        camera.SetDepth(depth);
        return camera;
    }
    // Left to each test, so that one can also run frames with no renderer at all. The test keeps
    // its own pointer to the fake to read the calls afterwards.
    void Install() { world.GetModule<RenderModule>().SetRenderer(renderer); }

    // Declared ahead of the world, so the screen size is set before the world exists and outlives
    // it.
    engine::test::ScopedScreenSize screenSize{800, 600};
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    World world;
    engine::Scene& scene = world.CreateScene("Level");
};

TEST_F(RenderModuleTest, WithoutRendererNothingIsDrawnAndNothingIsKeptForLater) {
    Camera& camera = AddCamera("Camera");
    world.AwakeScene(scene);
    world.StepFrames(3, 0.02f);
    // Drawing directly with no renderer installed must be harmless, not just the frames above.
    EXPECT_NO_THROW(camera.Render());
    EXPECT_EQ(world.GetModule<RenderModule>().Renderer(), nullptr);

    Install();
    world.Step(0.02f);
    EXPECT_EQ(renderer->draws, (Draws{{&camera, nullptr}})) << "one frame, one draw: earlier frames are gone";
}

TEST_F(RenderModuleTest, EachFrameDrawsEnabledCamerasByDepthIntoTheirTargets) {
    Camera& overlay = AddCamera("Overlay", 10.0f);
    Camera& world1 = AddCamera("WorldA", 0.0f);
    Camera& scope = AddCamera("Scope", -5.0f);
    Camera& world2 = AddCamera("WorldB", 0.0f);
    Camera& off = AddCamera("Off", 1.0f);
    auto target = std::make_shared<RenderTarget>(64, 32);
    scope.SetTargetTexture(target);
    off.SetEnabled(false);
    world.AwakeScene(scene);
    Install();

    world.Step(0.02f);
    // Lower depth draws first: -5, then the two at 0 in the order they were added, then 10. The
    // disabled camera is missing.
    EXPECT_EQ(renderer->draws, (Draws{{&scope, target.get()}, {&world1, nullptr}, {&world2, nullptr}, {&overlay, nullptr}}));

    renderer->draws.clear();
    world1.Owner().SetActive(false);
    off.SetEnabled(true);
    world.Step(0.02f);
    // With depth 1 the newly enabled camera falls between 0 and 10, although it was added last.
    EXPECT_EQ(renderer->draws, (Draws{{&scope, target.get()}, {&world2, nullptr}, {&off, nullptr}, {&overlay, nullptr}}));

    renderer->draws.clear();
    world.GetModule<RenderModule>().SetRenderer(nullptr);
    world.Step(0.02f);
    EXPECT_TRUE(renderer->draws.empty());
}

TEST_F(RenderModuleTest, RenderOnceIntoATargetThenBackToTheScreen) {
    // The capture tool's sequence: target on, one draw, target off.
    Camera& camera = AddCamera("Camera");
    world.AwakeScene(scene);
    Install();
    auto target = std::make_shared<RenderTarget>(1200, 900, 24, 16);
    camera.SetTargetTexture(target);
    // Draws at once, without waiting for a step, so the target can be taken away on the next line.
    camera.Render();
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ(renderer->draws, (Draws{{&camera, target.get()}}));

    world.Step(0.02f);
    // The list was not cleared, so the first entry is the direct draw and only the second comes
    // from the frame.
    EXPECT_EQ(renderer->draws, (Draws{{&camera, target.get()}, {&camera, nullptr}}));
}

TEST_F(RenderModuleTest, AFailingCameraIsLoggedAndTheOthersStillDraw) {
    Camera& first = AddCamera("Broken", 0.0f);
    Camera& second = AddCamera("Fine", 1.0f);
    world.AwakeScene(scene);
    Install();
    renderer->failOn = &first;
    engine::LogCapture log;

    world.Step(0.02f);
    // The failing camera is listed because its call was made; the second entry shows that the
    // exception did not end the frame.
    EXPECT_EQ(renderer->draws, (Draws{{&first, nullptr}, {&second, nullptr}}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Camera on 'Broken'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "shader missing"));
}

TEST_F(RenderModuleTest, CameraSwitchedOffWhileDrawingIsSkippedThatFrame) {
    Camera& first = AddCamera("First", 0.0f);
    Camera& second = AddCamera("Second", 1.0f);
    world.AwakeScene(scene);
    Install();
    // Disables the second camera in the middle of the frame, so the module must check each camera
    // again just before drawing it and cope with its list changing meanwhile.
    renderer->onDraw = [&second](Camera& drawn) {
        if (drawn.Owner().Name() == "First") second.SetEnabled(false);
    };
    world.Step(0.02f);
    EXPECT_EQ(renderer->draws, (Draws{{&first, nullptr}}));
}

TEST_F(RenderModuleTest, TracksEnabledCamerasOnly) {
    Camera& a = AddCamera("A");
    Camera& b = AddCamera("B");
    world.AwakeScene(scene);
    // A reference to the live list, so the later checks need no new lookup.
    const auto& cameras = world.GetModule<RenderModule>().Cameras();
    EXPECT_EQ(cameras, (std::vector<Camera*>{&a, &b}));
    a.SetEnabled(false);
    EXPECT_EQ(cameras, (std::vector<Camera*>{&b}));
    world.Destroy(b.Owner());
    world.Step(0.02f);
    EXPECT_TRUE(cameras.empty());
}

namespace {

/// Notes the calls of a frame in order: "begin", one name per camera drawn, "end".
class FrameRecorder : public engine::IRenderer {
public:
    void BeginFrame() override { calls.push_back("begin"); }
    void Render(Camera& camera, RenderTarget*) override { calls.push_back(camera.Owner().Name()); }
    void EndFrame() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

}  // namespace

// Runs its two frames on one world, first empty and then with cameras added after the scene was
// woken.
TEST_F(RenderModuleTest, FrameBeginsBeforeTheCamerasAndEndsAfterThemEvenWithNone) {
    auto recorder = std::make_shared<FrameRecorder>();
    world.GetModule<RenderModule>().SetRenderer(recorder);
    world.AwakeScene(scene);
    world.Step(0.02f);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "end"})) << "the interface draws without cameras";
    // Added in the reverse of their depth order, so the expected list can only come from sorting.
    AddCamera("Far", 1.0f);
    AddCamera("Near", 0.0f);
    recorder->calls.clear();
    world.Step(0.02f);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "Near", "Far", "end"}));
}

}  // namespace
