#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/scenes/ScenesTypes.h"

namespace scenestest {

/// Tells one copy of a scene from another: every creation gets a new serial.
class SceneMarker : public engine::Component {
    LONGSHOT_COMPONENT(SceneMarker)

public:
    inline static int created = 0;  ///< creations so far, all copies together
    int serial = 0;                 ///< this copy's number

protected:
    void OnCreate() override { serial = ++created; }
};

/// A game element that counts the presses it receives.
class PressRecorder : public engine::Component, public engine::IPointerDownHandler {
    LONGSHOT_COMPONENT(PressRecorder)

public:
    int presses = 0;
    void OnPointerDown(const engine::PointerEvent&) override { ++presses; }
};

/// Holds the background scene build at a known point. While armed, the n-th LoadGate built
/// (counting from 0) waits in its constructor, on the loading thread, until at least n + 1
/// gates are open, so the load's progress stands still at a value the test knows. Disarmed
/// (the default) it never waits.
class LoadGate : public engine::Component {
    LONGSHOT_COMPONENT(LoadGate)

public:
    LoadGate() {
        std::unique_lock lock(Mutex());
        if (!_armed) return;
        const int index = _reached++;
        Changed().notify_all();
        Changed().wait_for(lock, std::chrono::seconds(10), [index] { return !_armed || _opened > index; });
    }
    /// Starts holding loads back, with no gate open.
    static void Arm() {
        std::lock_guard lock(Mutex());
        _armed = true;
        _reached = 0;
        _opened = 0;
    }
    /// Lets the first `count` gates through.
    static void Open(int count) {
        std::lock_guard lock(Mutex());
        _opened = count;
        Changed().notify_all();
    }
    /// Lets every gate through, now and later.
    static void Disarm() {
        std::lock_guard lock(Mutex());
        _armed = false;
        Changed().notify_all();
    }
    /// Waits (up to a few seconds) until `count` gates have been reached; true if they were.
    static bool WaitUntilReached(int count) {
        std::unique_lock lock(Mutex());
        return Changed().wait_for(lock, std::chrono::seconds(10), [count] { return _reached >= count; });
    }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::condition_variable& Changed() {
        static std::condition_variable changed;
        return changed;
    }
    inline static bool _armed = false;
    inline static int _reached = 0;
    inline static int _opened = 0;
};

/// A world over the fixture content with the build list Loading (0), Game (1), LoadingBare
/// (2), GameBare (3), an 800 × 600 screen, and frames of 0.02 s of real time.
class ScenesFixture : public ::testing::Test {
protected:
    static constexpr float Frame = 0.02f;

    ScenesFixture() {
        engine::Screen::SetSize(800, 600);
        engine::ComponentRegistry::Register<engine::Canvas>();
        engine::ComponentRegistry::Register<engine::UiRect>();
        engine::ComponentRegistry::Register<engine::Image>();
        engine::ComponentRegistry::Register<SceneMarker>();
        engine::ComponentRegistry::Register<PressRecorder>();
        engine::ComponentRegistry::Register<LoadGate>();
        game::RegisterScenesTypes();
        manager.SetContent(std::make_shared<engine::ContentLibrary>(
            std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "game/scenes/content"));
        manager.SetBuildList({{"Loading", "scenes/loading.json"},
                              {"Game", "scenes/game.json"},
                              {"LoadingBare", "scenes/loading_bare.json"},
                              {"GameBare", "scenes/game_bare.json"}});
    }
    ~ScenesFixture() override { LoadGate::Disarm(); }
    void TearDown() override { EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "no step failed"; }

    /// Runs one frame.
    void Step() { world.Step(Frame); }
    /// Real seconds since start-up.
    double Now() { return world.GetClock().RealTime(); }
    /// Steps frames until the load is prepared; the worker runs beside the frames.
    void StepUntilPrepared(const engine::SceneLoadOperation& operation) {
        for (int i = 0; i < 1000 && !operation.IsPrepared(); ++i) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(operation.IsPrepared());
    }
    /// The object at `path` in the active scene, or nullptr.
    engine::SceneObject* Find(const char* path) { return world.ActiveScene().Find(path); }

    engine::LogCapture log;
    engine::World world;
    engine::SceneManager& manager = world.GetModule<engine::SceneManager>();
};

}  // namespace scenestest
