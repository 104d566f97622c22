/*
 * Checks that the builder turns a description into a matching controller and refuses a faulty one
 * with a message that names the fault. Both tests start from the same valid description. The first
 * reads the finished controller back, and the second spoils a fresh copy in one way at a time, so
 * that the added fault is the only reason for Build to throw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "engine/animation/AnimatorControllerBuilder.h"

using engine::AnimatorControllerBuilder;
using engine::AnimatorParameterType;

namespace {

// A controller that builds: parameters, two states and a transition each way.
AnimatorControllerBuilder ValidBase() {
    AnimatorControllerBuilder b("Agent");
    b.AddFloat("Offset", 0.25f).AddFloat("ShootingSpeedMul", 0.5f).AddTrigger("Shooting");
    b.AddState("Idle", 2.0f, true).CycleOffsetParameter("Offset");
    // The event at 0.9 is added before the one at 0.3, which gives the sorting check something to
    // reorder.
    b.AddState("Shoot", 1.0f, true).SpeedParameter("ShootingSpeedMul").Event(0.9f, "OnShot").Event(0.3f, "OnShot", 1);
    b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(0.2f);
    b.AddTransition("Shoot", "Idle").ExitTime(3.0f);
    return b;
}

TEST(AnimatorControllerBuilder, BuildsWhatWasDescribed) {
    AnimatorControllerBuilder b = ValidBase();
    // Shoot has index 1, so this choice cannot be mistaken for the fallback to the first state,
    // index 0.
    b.SetDefaultState("Shoot");
    auto c = b.Build();
    EXPECT_EQ(c->Name(), "Agent");
    ASSERT_EQ(c->Parameters().size(), 3u);
    EXPECT_EQ(c->Parameters()[1].defaultValue, 0.5f);
    EXPECT_EQ(c->Parameters()[2].type, AnimatorParameterType::Trigger);
    // Indices follow the order of adding, so Idle is 0 and Shoot is 1, and a name that is not
    // found gives -1. Parameters count the same way, which puts Shooting at 2 after the two
    // floats.
    EXPECT_EQ(c->FindState("Shoot"), 1);
    EXPECT_EQ(c->FindState("Run"), -1);
    EXPECT_EQ(c->FindParameter("Shooting"), 2);
    EXPECT_EQ(c->DefaultState(), 1);
    const auto& events = c->States()[1].clip.events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].time, 0.3f) << "events are sorted by time";
    EXPECT_EQ(c->Transitions()[0].duration, 0.2f);
    EXPECT_EQ(ValidBase().Build()->DefaultState(), 0) << "the first state is the default";
}

TEST(AnimatorControllerBuilder, RejectsInvalidControllersNamingTheProblem) {
    struct Case {
        const char* expected;  // part of the message
        // Adds one fault to a valid builder. The names it uses rely on ValidBase, so renaming a
        // state or parameter there changes which message a case gets.
        std::function<void(AnimatorControllerBuilder&)> spoil;
    };
    const Case cases[] = {
        {"parameter 'Offset' is declared twice", [](auto& b) { b.AddTrigger("Offset"); }},
        {"state 'Idle' is declared twice", [](auto& b) { b.AddState("Idle", 1.0f, false); }},
        {"clip length must be above 0", [](auto& b) { b.AddState("Zero", 0.0f, false); }},
        {"event 'Late' lies outside the clip", [](auto& b) { b.AddState("E", 1.0f, false).Event(1.5f, "Late"); }},
        {"names no operation", [](auto& b) { b.AddState("E", 1.0f, false).Event(0.5f, ""); }},
        {"speed must not be negative", [](auto& b) { b.AddState("S", 1.0f, false).Speed(-1.0f); }},
        {"unknown parameter 'Nope'", [](auto& b) { b.AddState("S", 1.0f, false).SpeedParameter("Nope"); }},
        {"parameter 'Shooting' is not a float", [](auto& b) { b.AddState("S", 1.0f, false).SpeedParameter("Shooting"); }},
        {"parameter 'Offset' is not a trigger", [](auto& b) { b.AddTransition("Idle", "Shoot").Trigger("Offset"); }},
        {"unknown state 'Run'", [](auto& b) { b.AddTransition("Idle", "Run").Trigger("Shooting"); }},
        {"unknown state 'Walk'", [](auto& b) { b.AddTransition("Walk", "Idle").Trigger("Shooting"); }},
        {"needs a trigger or an exit time", [](auto& b) { b.AddTransition("Idle", "Shoot"); }},
        {"any-state transition needs a trigger", [](auto& b) { b.AddAnyStateTransition("Idle").ExitTime(1.0f); }},
        {"fade duration must not be negative",
         [](auto& b) { b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(-0.1f); }},
        {"unknown default state 'Dead'", [](auto& b) { b.SetDefaultState("Dead"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // A fresh builder for each case keeps one fault from hiding the next.
        AnimatorControllerBuilder b = ValidBase();
        // Stands outside the try block, so the describing calls must accept bad values without
        // throwing. Only Build is expected to report them.
        c.spoil(b);
        try {
            b.Build();
            // Reached only if Build returned. It records the failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "built";
        } catch (const std::invalid_argument& ex) {
            const std::string message = ex.what();
            EXPECT_NE(message.find("animator controller 'Agent'"), std::string::npos) << message;
            // Only part of the text is compared, so the wording around it may change. An exception
            // of another type is not caught here and fails the whole test.
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        }
    }
    // A controller without any state has nothing to start in and must be refused too.
    EXPECT_THROW(AnimatorControllerBuilder("Empty").Build(), std::invalid_argument);
}

}  // namespace
