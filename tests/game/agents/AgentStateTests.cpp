// The agent's state machine against a view that writes down what it is asked: the table of
// transitions row by row, the refused second hit, and the civilian's defeat timer.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AgentsTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/di/DiContainer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "game/agents/AgentAnimEventsListener.h"
#include "game/agents/AgentController.h"
#include "game/agents/BulletView.h"
#include "game/agents/BulletsManager.h"
#include "game/audio/SoundPlayer.h"
#include "game/core/LevelsManager.h"
#include "game/core/RootConfig.h"
#include "game/core/SoundConfig.h"
#include "game/gun/GunController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerView.h"
#include "game/support/FieldSetter.h"
#include "game/ui/UIGamePlay.h"
#include "game/ui/UINavigation.h"
#include "game/support/SoundTable.h"

namespace {

using namespace agentstest;
using game::EAgentState;

// The timer tests count in these steps: 19 are 1.9 s and 21 are 2.1 s, either side of the
// two-second delay.
constexpr float kFrame = 0.1f;

/// A level scene with what the state machine calls: the gun's shot signal, an animation-event
/// listener, the sound player, the bullets, the level selection with the player's body, the HUD
/// and the result windows. Each agent gets a context of its own with its fake view.
class AgentStateTest : public ::testing::Test {
protected:
    // What belongs to one agent alone. The context is given the view's address, and destruction
    // runs from the bottom up: the controller goes first, then the context, and the view last.
    struct Agent {
        FakeAgentView view;
        std::unique_ptr<engine::DiContainer> context;
        game::AgentAnimEventsListener* listener = nullptr;
        game::AgentController controller;
    };

    AgentStateTest() {
        soundConfig.Sounds[game::ESound::Shot1] = game::SoundData{engine::AudioClip::Silence("shot", 0.1f), 1.0f};
        testsupport::CompleteSoundTable(soundConfig);
        engine::SceneObject& bulletRoot = bulletTemplate.Root();
        bulletRoot.AddComponent<game::BulletView>();
        bulletRoot.AddComponent<engine::Rigidbody>().SetUseGravity(false);
        bulletRoot.AddComponent<engine::SphereCollider>().SetRadius(0.05f);

        gun = &scene.CreateObject("Gun").AddComponent<game::GunController>();
        sound = &scene.CreateObject("Sound").AddComponent<game::SoundPlayer>();
        bullets = &scene.CreateObject("Bullets").AddComponent<game::BulletsManager>();
        engine::SceneObject& position = scene.CreateObject("Position");
        camera = &position.CreateChild("Camera").AddComponent<engine::Camera>();
        engine::SceneObject& body = position.CreateChild("Player");
        // The firing test's target (0, 11, 30) is this point raised by one unit; move one and the
        // other has to follow.
        body.GetTransform().SetPosition({0.0f, 10.0f, 30.0f});
        body.AddComponent<game::PlayerView>();
        engine::SceneObject& content = scene.CreateObject("Content");
        levels = &scene.CreateObject("Levels").AddComponent<game::LevelsManager>();
        fields.objects["Position"] = &position;
        fields.objects["Content"] = &content;
        fields.Set(*levels, "_playerPositions", nlohmann::json::array({"Position"}));
        fields.Set(*levels, "_levels", nlohmann::json::array({"Content"}));
        hud = &scene.CreateObject("Hud").AddComponent<game::UIGamePlay>();
        windows = &scene.CreateObject("Windows").AddComponent<game::UINavigation>();

        // Scene-wide bindings. Each agent's context has this container as its parent, so a
        // controller takes only its view and listener from its own context and shares the rest.
        container.Bind<game::GunController>().FromInstance(gun);
        container.Bind<engine::Camera>().FromInstance(camera);
        container.Bind<game::IWeaponsManager>().FromInstance(&weapons);
        container.Bind<game::RootConfig>().FromInstance(&rootConfig);
        container.Bind<game::IGameController>().FromInstance(&game);
        container.Bind<game::SoundConfig>().FromInstance(&soundConfig);
        container.Bind<game::SoundPlayer>().FromInstance(sound);
        container.Bind<game::BulletsManager>().FromInstance(bullets);
        container.BindFactory<game::BulletView, game::BulletView::Factory>().FromTemplate(&bulletTemplate);
        container.Bind<game::PlayerController>().FromInstance(&player);
        container.Bind<game::LevelsManager>().FromInstance(levels);
        container.Bind<game::UIGamePlay>().FromInstance(hud);
        container.Bind<game::UINavigation>().FromInstance(windows);
        // Injected by hand once every binding exists and before AwakeScene, so code that runs on
        // awakening already has what it depends on.
        for (engine::IInjectable* receiver : std::vector<engine::IInjectable*>{gun, sound, bullets, levels, hud, windows}) {
            container.Inject(*receiver);
        }
        world.AwakeScene(scene);
    }

    // Runs before the members are destroyed, so the controllers are disposed while the gun,
    // listeners and views still exist. Some tests have disposed an agent already, so Dispose has
    // to accept a second call.
    ~AgentStateTest() override {
        for (auto& agent : agents) agent->controller.Dispose();
    }

    /// A new agent, not yet initialised.
    Agent& MakeAgent(bool civil, bool destination) {
        // The agent lives on the heap, so the view's bound address and the returned reference stay
        // good when the vector grows.
        auto agent = std::make_unique<Agent>();
        agent->view.civil = civil;
        agent->view.destination = destination;
        agent->listener = &scene.CreateObject("Listener").AddComponent<game::AgentAnimEventsListener>();
        agent->context = std::make_unique<engine::DiContainer>(&container, "agent");
        agent->context->Bind<game::IAgentView>().FromInstance(&agent->view);
        agent->context->Bind<game::AgentAnimEventsListener>().FromInstance(agent->listener);
        agent->context->Inject(agent->controller);
        agents.push_back(std::move(agent));
        return *agents.back();
    }

    /// Raises one named event for `agent`.
    void Raise(Agent& agent, const std::string& event) {
        if (event == "init") {
            agent.controller.Initialize();
        } else if (event == "shot") {
            // The gun is shared, so this reaches every agent still listening to it, not just the
            // one passed in.
            gun->OnShot.Raise();
        } else if (event == "reactEnd") {
            agent.listener->onShotReactAnimEnd.Raise();
        } else if (event == "arrive") {
            agent.view.arrived.Raise();
        } else if (event == "damage") {
            agent.view.damaged.Raise();
        } else if (event == "die") {
            agent.view.died.Raise();
        } else {
            // A misspelt event in a row ends the test instead of passing for an event that changed
            // nothing.
            throw std::invalid_argument("no event " + event);
        }
    }

    int BulletCount() { return static_cast<int>(scene.FindAll<game::BulletView>(true).size()); }

    // Members are built in this order and destroyed in reverse: the scene comes from the world
    // above it, and the agents go first, while the parent of their contexts still exists.
    engine::World world;
    engine::Scene& scene = world.CreateScene("Level");
    RecordingGameController game;
    game::SoundConfig soundConfig;
    game::RootConfig rootConfig;
    FakeWeaponsManager weapons;
    engine::Camera* camera = nullptr;
    engine::Template bulletTemplate{"Bullet"};
    game::PlayerController player;
    gametest::FieldSetter fields;
    engine::DiContainer container{nullptr, "scene"};
    game::GunController* gun = nullptr;
    game::SoundPlayer* sound = nullptr;
    game::BulletsManager* bullets = nullptr;
    game::LevelsManager* levels = nullptr;
    game::UIGamePlay* hud = nullptr;
    game::UINavigation* windows = nullptr;
    std::vector<std::unique_ptr<Agent>> agents;
};

// One transition. The events in before are played first and the calls they cause are dropped, so
// calls lists just what event itself made the view do, and its order counts.
struct Row {
    const char* name;
    bool civil;
    bool destination;
    std::vector<std::string> before;  // events that bring the agent to the row's state
    std::string event;
    EAgentState expected;
    std::vector<std::string> calls;  // what the view is asked by the event, in order
};

// Gives each row a new agent and compares its final state and recorded calls. In the row "reaction
// ends, destination", init gives UnawareOfSniper, shot gives FirstShotReact, and reactEnd gives
// GoingToPosition with "trigger Run" before "walk".
TEST_F(AgentStateTest, TransitionTable) {
    const std::vector<std::string> unaware{"init"};
    const std::vector<std::string> reacting{"init", "shot"};
    const std::vector<std::string> hit{"init", "damage"};
    // The same three events as shooting; the row's destination flag tells them apart. With a
    // destination reactEnd leads to GoingToPosition, and without one an enemy goes to Shooting.
    const std::vector<std::string> walking{"init", "shot", "reactEnd"};
    const std::vector<std::string> shooting{"init", "shot", "reactEnd"};  // without a destination
    // Apart from the civilian's start, an empty call list marks an ignored event: the expected
    // state is the one that before had already reached.
    const Row rows[] = {
        {"start", false, false, {}, "init", EAgentState::UnawareOfSniper, {"bar"}},
        {"civilian start", true, false, {}, "init", EAgentState::UnawareOfSniper, {}},
        {"player's first shot", false, true, unaware, "shot", EAgentState::FirstShotReact, {"trigger ShotReact"}},
        {"reaction ends, destination", false, true, reacting, "reactEnd", EAgentState::GoingToPosition, {"trigger Run", "walk"}},
        {"reaction ends, enemy stays", false, false, reacting, "reactEnd", EAgentState::Shooting, {"turn", "trigger Shooting"}},
        {"reaction ends, civilian stays", true, false, reacting, "reactEnd", EAgentState::FirstShotReact, {}},
        {"hit reaction ends, destination", false, true, hit, "reactEnd", EAgentState::GoingToPosition, {"trigger Run", "walk"}},
        {"hit reaction ends, enemy stays", false, false, hit, "reactEnd", EAgentState::Shooting, {"turn", "trigger Shooting"}},
        {"hit reaction ends, civilian stays", true, false, hit, "reactEnd", EAgentState::OnGetHit, {}},
        {"enemy arrives", false, true, walking, "arrive", EAgentState::Shooting, {"turn", "trigger Shooting"}},
        {"civilian arrives", true, true, walking, "arrive", EAgentState::StayInFear, {"trigger ShotReact"}},
        {"arrives while hit", false, true, hit, "arrive", EAgentState::Shooting, {"turn", "trigger Shooting"}},
        {"hit while shooting", false, false, shooting, "damage", EAgentState::OnGetHit, {"trigger GetHitReact"}},
        {"hit while unaware", false, false, unaware, "damage", EAgentState::OnGetHit, {"trigger GetHitReact"}},
        {"killed while shooting", false, false, shooting, "die", EAgentState::Dead, {"disable"}},
        {"killed while unaware", true, false, unaware, "die", EAgentState::Dead, {"disable"}},
        {"damage after death", false, false, {"init", "die"}, "damage", EAgentState::Dead, {}},
        {"death after death", false, false, {"init", "die"}, "die", EAgentState::Dead, {}},
        {"later shots are ignored", false, true, reacting, "shot", EAgentState::FirstShotReact, {}},
        {"shots ignored while shooting", false, false, shooting, "shot", EAgentState::Shooting, {}},
        {"reaction end ignored while walking", false, true, walking, "reactEnd", EAgentState::GoingToPosition, {}},
        {"reaction end ignored in fear", true, true, {"init", "shot", "reactEnd", "arrive"}, "reactEnd",
         EAgentState::StayInFear, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Agent& agent = MakeAgent(row.civil, row.destination);
        for (const std::string& event : row.before) Raise(agent, event);
        agent.view.calls.clear();
        Raise(agent, row.event);
        EXPECT_EQ(engine::EnumName(agent.controller.State()), engine::EnumName(row.expected));
        EXPECT_EQ(agent.view.calls, row.calls);
        // Agents of earlier rows stay alert; only this row's agent is looked at.
        agent.controller.Dispose();
    }
}

// Two enemies and a civilian are initialised, so both totals are 2. Enemy b's death takes the
// count to 1 and the HUD's kills to 1; the civilian's leaves those numbers alone and sets
// civilKilled.
TEST_F(AgentStateTest, EnemiesAreCountedAndUncountedCiviliansAreNot) {
    Agent& a = MakeAgent(false, false);
    Agent& b = MakeAgent(false, true);
    Agent& c = MakeAgent(true, false);
    for (Agent* agent : {&a, &b, &c}) agent->controller.Initialize();
    EXPECT_EQ(game.enemyCount.Value(), 2);
    EXPECT_EQ(hud->totalEnemiesOnLevel, 2);
    Raise(b, "die");
    Raise(c, "die");
    EXPECT_EQ(game.enemyCount.Value(), 1);
    EXPECT_EQ(hud->killedEnemiesOnLevel, 1);
    EXPECT_TRUE(game.civilKilled);
}

// A hit during the hit reaction is refused with a logic_error that comes out through the damage
// event. It must leave the agent untouched: still in OnGetHit, no call to the view, and able to go
// on at reactEnd.
TEST_F(AgentStateTest, ASecondQuickHitIsRefusedAndTheFirstReactionGoesOn) {
    Agent& agent = MakeAgent(false, true);
    Raise(agent, "init");
    Raise(agent, "damage");
    agent.view.calls.clear();
    try {
        Raise(agent, "damage");
        // Reached only when nothing was thrown; ADD_FAILURE does not end the test, so the checks
        // below still run.
        ADD_FAILURE() << "the second hit was taken";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Agent is already in state: OnGetHit");
    }
    EXPECT_EQ(agent.controller.State(), EAgentState::OnGetHit);
    EXPECT_TRUE(agent.view.calls.empty()) << "no second hit reaction";
    Raise(agent, "reactEnd");
    EXPECT_EQ(agent.controller.State(), EAgentState::GoingToPosition) << "the first reaction's end still counts";
}

TEST_F(AgentStateTest, AnAgentFiresOnEveryShotEventWhateverItsState) {
    Agent& agent = MakeAgent(false, true);
    Raise(agent, "init");
    // Not the "shot" event of Raise: that one is the player's gun, this one is the agent's own
    // animation firing.
    agent.listener->onShot.Raise();  // still unaware
    Raise(agent, "shot");
    agent.listener->onShot.Raise();  // reacting
    EXPECT_EQ(BulletCount(), 2);
    for (game::BulletView* bullet : scene.FindAll<game::BulletView>(true)) {
        EXPECT_EQ(bullet->startPosition, agent.view.muzzle);
        // The expected velocity is the unit vector from muzzle to target times 150. No frame runs
        // between firing and this check, so it is the launch velocity; the 0.01 margin takes up
        // float rounding.
        const engine::Vector3 aim = engine::Vector3(0.0f, 11.0f, 30.0f) - agent.view.muzzle;
        EXPECT_LT(glm::length(bullet->GetComponent<engine::Rigidbody>()->Velocity() - glm::normalize(aim) * 150.0f), 0.01f)
            << "towards one unit above the player's body";
    }
}

// Brackets the delay: the window is hidden after 19 steps (1.9 s) and shown after 21 (2.1 s).
// Nothing is checked at step 20, where the float sum may fall on either side of 2.0.
TEST_F(AgentStateTest, AKilledCivilianLosesTheLevelTwoSecondsLater) {
    Agent& civilian = MakeAgent(true, false);
    Raise(civilian, "init");
    Raise(civilian, "die");
    EXPECT_TRUE(game.civilKilled);
    EXPECT_EQ(game.enemyCount.Value(), 0);
    world.StepFrames(19, kFrame);
    EXPECT_FALSE(windows->IsDefeatShown());
    world.StepFrames(2, kFrame);
    EXPECT_TRUE(windows->IsDefeatShown());
}

TEST_F(AgentStateTest, OnlyTheFirstCivilianStartsATimerAndTeardownCancelsIt) {
    Agent& first = MakeAgent(true, false);
    Agent& second = MakeAgent(true, false);
    Raise(first, "init");
    Raise(second, "init");
    Raise(first, "die");
    world.StepFrames(5, kFrame);
    Raise(second, "die");  // the flag is up: no timer of its own
    world.StepFrames(5, kFrame);
    first.controller.Dispose();  // the scene is torn down within the two seconds
    world.StepFrames(40, kFrame);
    EXPECT_FALSE(windows->IsDefeatShown()) << "no timer was left to show the window";
}

}  // namespace
