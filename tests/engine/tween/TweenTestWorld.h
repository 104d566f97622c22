#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldModule.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine::tests {

/// Runs one action in the next frame's update step, as a component's OnUpdate would.
class UpdateHook final : public WorldModule {
public:
    explicit UpdateHook(World& owner) : WorldModule(owner) {}
    std::function<void()> next;  ///< run (once) in the next Update phase

    void OnPhase(FramePhase phase, float deltaSeconds) override {
        (void)deltaSeconds;
        if (phase != FramePhase::Update || !next) return;
        auto action = std::move(next);
        next = nullptr;
        action();
    }
};

/// A world with one awake scene and one object, frames of 0.1 s by default, a float to
/// tween and a log of events in the order they happened.
class TweenTest : public ::testing::Test {
protected:
    static constexpr float Frame = 0.1f;

    World world;
    Scene& scene = world.CreateScene("Test");
    SceneObject& obj = AwakeAndCreate();
    float value = 0.0f;
    std::vector<std::string> events;

    /// A tween of `value` to `end` over `duration`, following `ease`.
    TweenHandle ValueTween(float end, float duration, Ease ease = Ease::Linear) {
        return Tween::To([this] { return value; }, [this](float v) { value = v; }, end, duration).SetEase(ease);
    }
    /// An action that writes `name` to the event log.
    std::function<void()> Record(std::string name) {
        return [this, name = std::move(name)] { events.push_back(name); };
    }
    /// Runs `count` frames of `seconds` each.
    void Frames(int count, float seconds = Frame) { world.StepFrames(count, seconds); }

private:
    SceneObject& AwakeAndCreate() {
        world.AwakeScene(scene);
        return scene.CreateObject("Cube");
    }
};

}  // namespace engine::tests
