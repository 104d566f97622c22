// The animation-event listener: which shot-reaction ends it reports for each animation offset,
// and which shot events fire during a cross-fade.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorControllerBuilder.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/navigation/NavMeshAgent.h"
#include "game/agents/AgentAnimEventsListener.h"
#include "game/agents/AgentView.h"
#include "game/core/LevelsManager.h"

namespace game {
struct AgentViewTestAccess {
    static void SetOffset(AgentView& view, float offset) { view._animationOffset = offset; }
};
}  // namespace game

namespace {

constexpr float kFrame = 0.05f;

/// One agent's object: an animator, the view (whose offset the listener reads on its first
/// frame) and the listener, injected from a small context; it counts the listener's signals.
struct Rig {
    Rig(float offset, std::shared_ptr<const engine::AnimatorController> controller) {
        engine::SceneObject& agent = scene.CreateObject("Agent");
        animator = &agent.AddComponent<engine::Animator>();
        animator->SetController(std::move(controller));
        agent.AddComponent<engine::NavMeshAgent>();
        view = &agent.AddComponent<game::AgentView>();
        listener = &agent.AddComponent<game::AgentAnimEventsListener>();
        levels = &levelsObject.AddComponent<game::LevelsManager>();  // outside the scene: never runs
        context.Bind<engine::Animator>().FromInstance(animator);
        context.Bind<game::AgentView>().FromInstance(view);
        context.Bind<game::LevelsManager>().FromInstance(levels);
        context.Inject(*view);
        context.Inject(*listener);
        world.AwakeScene(scene);
        game::AgentViewTestAccess::SetOffset(*view, offset);  // after the view drew its own
        ends = listener->onShotReactAnimEnd.Subscribe([this] { ++reactionEnds; });
        shotSubscription = listener->onShot.Subscribe([this] { ++shots; });
    }

    engine::World world;
    engine::Scene& scene = world.CreateScene("Agents");
    engine::SceneObject levelsObject{"Levels"};
    engine::DiContainer context{nullptr, "agent"};
    engine::Animator* animator = nullptr;
    game::AgentView* view = nullptr;
    game::AgentAnimEventsListener* listener = nullptr;
    game::LevelsManager* levels = nullptr;
    int reactionEnds = 0;
    int shots = 0;
    engine::Subscription ends;
    engine::Subscription shotSubscription;
};

std::shared_ptr<const engine::AnimatorController> Reactions() {
    engine::AnimatorControllerBuilder b("Reactions");
    b.AddFloat("Offset").AddTrigger("ShotReact").AddTrigger("GetHitReact");
    b.AddState("Idle", 1.0f, true);
    b.AddState("ShotReact", 0.5f, true).Event(0.5f, "OnShotReactAnimEnd");
    b.AddState("GetHitReact", 0.5f, false).Event(0.5f, "OnGetHitAnimEnd");
    b.AddAnyStateTransition("ShotReact").Trigger("ShotReact");
    b.AddAnyStateTransition("GetHitReact").Trigger("GetHitReact");
    return b.Build();
}

TEST(AgentAnimEvents, TheFirstReactionEndIsDroppedForOffsetsAboveOneHalf) {
    struct Case {
        float offset;
        int afterOneEnd;
        int afterThreeEnds;
    } cases[] = {{0.3f, 1, 3}, {0.5f, 1, 3}, {0.8f, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Rig rig(c.offset, Reactions());
        rig.world.Step(kFrame);  // the listener's first frame reads the offset
        rig.animator->SetTrigger("ShotReact");
        rig.world.StepFrames(10, kFrame);  // one cycle of 0.5 s
        EXPECT_EQ(rig.reactionEnds, c.afterOneEnd);
        rig.world.StepFrames(20, kFrame);  // two more
        EXPECT_EQ(rig.reactionEnds, c.afterThreeEnds);
    }
}

TEST(AgentAnimEvents, AHitReactionEndIsAlwaysReported) {
    Rig rig(0.9f, Reactions());
    rig.world.Step(kFrame);
    rig.animator->SetTrigger("GetHitReact");
    rig.world.StepFrames(12, kFrame);
    EXPECT_EQ(rig.reactionEnds, 1) << "even before any shot-reaction end";
    EXPECT_EQ(rig.listener->ShotReactCount(), 0);
}

TEST(AgentAnimEvents, ShotsInTheFirstSeventyPercentOfAFadeDoNotFire) {
    // The fade into the shooting clip lasts 0.5 s and the clip's shot falls at a chosen time;
    // the listener sees the fade's progress as it was when the shot's frame began: 40 percent
    // for a shot at 0.25 s, 80 percent for one at 0.45 s (frames of 0.05 s).
    struct Case {
        float shotAt;  // seconds into the fade
        int shots;
    } cases[] = {{0.25f, 0}, {0.45f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shotAt);
        engine::AnimatorControllerBuilder b("Shooter");
        b.AddFloat("Offset").AddTrigger("Shooting");
        b.AddState("Idle", 1.0f, true);
        b.AddState("Shoot", 10.0f, false).Event(c.shotAt, "OnShot");
        b.AddTransition("Idle", "Shoot").Trigger("Shooting").Duration(0.5f);
        Rig rig(0.2f, b.Build());
        rig.world.Step(kFrame);
        rig.animator->SetTrigger("Shooting");
        rig.world.StepFrames(12, kFrame);
        EXPECT_EQ(rig.shots, c.shots);
        EXPECT_FALSE(rig.animator->IsInTransition());
    }
    // With no fade at all, the shot fires.
    engine::AnimatorControllerBuilder b("Shooter");
    b.AddFloat("Offset").AddTrigger("Shooting");
    b.AddState("Idle", 1.0f, true);
    b.AddState("Shoot", 1.0f, true).Event(0.1f, "OnShot");
    b.AddTransition("Idle", "Shoot").Trigger("Shooting");
    Rig rig(0.2f, b.Build());
    rig.world.Step(kFrame);
    rig.animator->SetTrigger("Shooting");
    rig.world.StepFrames(4, kFrame);
    EXPECT_EQ(rig.shots, 1);
}

}  // namespace
