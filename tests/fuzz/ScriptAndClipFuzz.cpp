// The input script reader and the clip loader on any bytes. Their promises are the limits
// they document: a script that is read asks for no more actions, frames, time or screen
// than its bounds, and its refusals name the line with a short message that is safe to
// print; a clip that is read lasts within its bounds, carries at most its events, and
// playing it for a few long frames fires a bounded number of events (an input that makes
// a frame loop for ever is a time-out, a finding).

#include <cmath>
#include <string>
#include <variant>

#include "FuzzHarness.h"
#include "FuzzSupport.h"
#include "app/InputScript.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/animation/AnimatorState.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/InputMapper.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/ContentLibrary.h"

namespace fuzz {

namespace {

bool SafeToPrint(const std::string& message) {
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool OnScreen(const app::InputScript::Where& where) {
    return where.widget || (std::isfinite(where.point.x) && std::isfinite(where.point.y) &&
                            std::fabs(where.point.x) <= app::InputScript::MaxCoordinate &&
                            std::fabs(where.point.y) <= app::InputScript::MaxCoordinate);
}

}  // namespace

void InputScriptText(std::span<const std::uint8_t> input) {
    using app::InputScript;
    const std::string text(reinterpret_cast<const char*>(input.data()), input.size());
    const auto parsed = InputScript::Parse(text);
    if (const auto* error = std::get_if<InputScript::ParseError>(&parsed)) {
        Check(error->line >= 1, "a refusal names no line");
        Check(error->message.rfind("line " + std::to_string(error->line) + ": ", 0) == 0, "a refusal does not start with its line");
        Check(error->message.size() <= 1024, "a refusal's message is " + std::to_string(error->message.size()) + " bytes long");
        Check(SafeToPrint(error->message), "a refusal's message holds a control byte");
        return;
    }
    const InputScript& script = std::get<InputScript>(parsed);
    Check(script.Actions().size() <= InputScript::MaxActions, "a script holds more actions than its bound");
    long long frames = 0;
    double seconds = 0.0;
    for (const InputScript::Action& a : script.Actions()) {
        if (a.atFrame) {
            Check(*a.atFrame >= 1 && *a.atFrame <= InputScript::MaxFrames, "a frame stamp is outside its bound");
            frames = std::max<long long>(frames, *a.atFrame);
        }
        if (a.atSeconds) {
            Check(*a.atSeconds >= 0.0 && *a.atSeconds <= InputScript::MaxSeconds, "a time stamp is outside its bound");
            seconds = std::max(seconds, *a.atSeconds);
        }
        Check(a.afterFrames >= 0 && a.afterSeconds >= 0.0 && std::isfinite(a.afterSeconds), "a wait is negative");
        frames += a.afterFrames;
        seconds += a.afterSeconds;
        Check(OnScreen(a.where) && (!a.to || OnScreen(*a.to)), "a point is not finite or outside the bound");
        Check(std::isfinite(a.fraction) && a.fraction >= 0.0f && a.fraction <= 1.0f, "a drag step's fraction is outside 0..1");
    }
    Check(frames <= InputScript::MaxFrames, "the script reaches frame " + std::to_string(frames) + ", past its bound");
    Check(seconds <= InputScript::MaxSeconds + 1e-6, "the script reaches past its bound in game time");

    // The first frames of it, played into a bare world: nothing it asks throws or hangs.
    engine::World world;
    engine::InputMapper mapper(world);
    app::ScriptPlayer player(script, world, mapper, nullptr);
    for (int frame = 1; frame <= 30 && !player.Finished(); ++frame) {
        (void)player.BeforeStep(frame, frame / 60.0);
        mapper.Update(1.0f / 60.0f);
        world.Step(1.0f / 60.0f);
    }
}

void AnimationClipFile(std::span<const std::uint8_t> input) {
    FuzzContent::WriteInput(input);
    engine::ContentLibrary content(FuzzContent::Root());
    std::shared_ptr<engine::AnimationClip> clip;
    try {
        clip = content.Load<engine::AnimationClip>(FuzzContent::InputPath);
    } catch (const engine::ContentError&) {
        return;
    }
    Check(clip->length >= engine::AnimationClip::MinLength && clip->length <= engine::AnimationClip::MaxLength,
          "a clip of " + std::to_string(clip->length) + " s was read");
    Check(clip->events.size() <= engine::AnimationClip::MaxEvents, "a clip with more events than its bound was read");
    for (const engine::AnimationEvent& e : clip->events) {
        Check(e.time >= 0.0f && e.time <= clip->length, "an event outside its clip was read");
    }
    // Played at a speed that covers a million cycles a frame: each frame ends.
    engine::AnimatorState state;
    state.name = "Fuzzed";
    state.clip = *clip;
    engine::AnimatorControllerBuilder builder("Fuzzed");
    builder.AddState(std::move(state)).Speed(1e6f);
    std::shared_ptr<const engine::AnimatorController> controller;
    try {
        controller = builder.Build();
    } catch (const std::exception&) {
        return;  // a clip the builder refuses (it says why) is not played
    }
    engine::World world;
    engine::Scene& scene = world.CreateScene("Fuzz");
    engine::SceneObject& figure = scene.CreateObject("Figure");
    figure.AddComponent<engine::Animator>().SetController(controller);
    world.AwakeScene(scene);
    world.StepFrames(3, 0.1f);
}

}  // namespace fuzz
