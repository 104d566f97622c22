// Scripts that aim at the world: `at PATH` on 3D objects, `look at`, names of repeated
// siblings by number, and the main camera's capture command; in a small world, and on every
// shipped level's first enemy through the built program.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "ProgramRun.h"
#include "app/InputScript.h"
#include "app/ScenePath.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/InputMapper.h"
#include "engine/render/Camera.h"

namespace {

using app::InputScript;
namespace ScenePath = app::ScenePath;

// Parses each line of the table and checks either that it reads or that the error holds the
// expected words, then checks what a good line turns into.
TEST(ScriptAimTest, LookAndCaptureMainLinesAreReadOrNamedByWhatIsWrong) {
    struct Case {
        const char* text;
        const char* error;  // nullptr: reads
    };
    const Case cases[] = {
        {"look at \"A/B C\"\n", nullptr},
        {"look at A over 30\n", nullptr},
        {"capture-main\n", nullptr},
        {"look A\n", "expected 'look at PATH', not 'look A'"},
        {"look at\n", "missing the path of what to look at"},
        {"look at A over 0\n", "'0' is not a number of frames of 1 or more"},
        {"look at A for 3\n", "expected 'over N' after the path, not 'for'"},
        {"capture-main now\n", "unexpected 'now' at the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = InputScript::Parse(c.text);
        if (c.error == nullptr) {
            // The streamed std::get is evaluated only when the assertion fails, which is when the
            // variant holds the error; run on a good parse it would throw.
            ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<InputScript::ParseError>(parsed).message;
            continue;
        }
        const auto* error = std::get_if<InputScript::ParseError>(&parsed);
        ASSERT_NE(error, nullptr);
        // A substring search, so the message may say more than the words in the table.
        EXPECT_NE(error->message.find(c.error), std::string::npos) << error->message;
    }
    // The quotes keep the space inside the path and are not part of it: the path comes out as A/B
    // C, and the 30 after 'over' becomes lookFrames.
    const auto look = std::get<InputScript>(InputScript::Parse("look at \"A/B C\" over 30\n"));
    ASSERT_EQ(look.Actions().size(), 1u);
    EXPECT_EQ(look.Actions()[0].op, InputScript::Op::LookAt);
    EXPECT_EQ(look.Actions()[0].where.path, "A/B C");
    EXPECT_EQ(look.Actions()[0].lookFrames, 30);
    EXPECT_EQ(std::get<InputScript>(InputScript::Parse("look at A\n")).Actions()[0].lookFrames, app::ScriptPlayer::DefaultLookFrames);
    EXPECT_TRUE(std::get<InputScript>(InputScript::Parse("capture-main\n")).Captures()) << "the run must draw for it";
}

/// A camera at the origin looking along +z over a 640x480 screen, and boxes to aim at.
class WorldAimTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the scene already exists here. With 640x480
    // the middle of the screen is (320, 240), which the tests below count on.
    WorldAimTest() {
        engine::Screen::SetSize(640, 480);
        engine::SceneObject& eye = scene.CreateObject("Eye");
        eye.SetTag(engine::Camera::MainCameraTag);
        eye.AddComponent<engine::Camera>();
        world.AwakeScene(scene);
    }
    // The screen size is static and outlives the fixture, so it is set to 1280x720 again for
    // whatever test runs next in this process.
    ~WorldAimTest() override { engine::Screen::SetSize(1280, 720); }
    WorldAimTest(const WorldAimTest&) = delete;
    WorldAimTest& operator=(const WorldAimTest&) = delete;
    // Creates the box under the parent, or at the root of the scene when the parent is null. The
    // position is in world space even for a child: a Head placed at (0, 0, 10) under a Figure at x
    // = 5 still shows dead ahead.
    engine::SceneObject& Box(engine::SceneObject* parent, const char* name, engine::Vector3 at) {
        engine::SceneObject& box = parent != nullptr ? parent->CreateChild(name) : scene.CreateObject(name);
        box.GetTransform().SetPosition(at);
        box.AddComponent<engine::BoxCollider>();
        return box;
    }

    engine::World world;
    // Initialised from the world, so it must stay declared after it.
    engine::Scene& scene = world.CreateScene("Level");
};

TEST_F(WorldAimTest, SiblingsOfOneNameAreReachedByTheirNumberAmongThem) {
    engine::SceneObject& row = scene.CreateObject("Row");
    engine::SceneObject& first = row.CreateChild("Slot");
    row.CreateChild("Other");
    engine::SceneObject& second = row.CreateChild("Slot");
    engine::SceneObject& third = row.CreateChild("Slot");
    // There is just one child called plain Odd, so reading [2] as a number would find nothing; the
    // lookup succeeds because the exact name is matched.
    engine::SceneObject& literal = row.CreateChild("Odd[2]");
    row.CreateChild("Odd");
    std::string error;
    EXPECT_EQ(ScenePath::Find(world, "Row/Slot", error), &first);
    EXPECT_EQ(ScenePath::Find(world, "Row/Slot[1]", error), &first);
    EXPECT_EQ(ScenePath::Find(world, "Row/Slot[2]", error), &second) << "counted among the Slots, not all children";
    EXPECT_EQ(ScenePath::Find(world, "Row/Slot[3]", error), &third);
    EXPECT_EQ(ScenePath::Find(world, "Row/Odd[2]", error), &literal) << "a name spelt with brackets is taken as it is";
    EXPECT_EQ(ScenePath::Find(world, "Row/Slot[4]", error), nullptr);
    EXPECT_EQ(error, "no object 'Row/Slot[4]' in the scene");
    // Numbers start at 1, so [0] names nothing, just as a number past the last sibling does.
    EXPECT_EQ(ScenePath::Find(world, "Row/Slot[0]", error), nullptr);
}

TEST_F(WorldAimTest, AnObjectOfTheWorldIsWhereItsBoundsCentreShowsOrAnErrorNamesIt) {
    engine::SceneObject& figure = scene.CreateObject("Figure");
    // Five units to the side, so aiming at the root's own position would land right of the middle
    // and fail the check on the parent below.
    figure.GetTransform().SetPosition(engine::Vector3(5.0f, 0.0f, 10.0f));  // the root has no collider
    Box(&figure, "Head", engine::Vector3(0.0f, 0.0f, 10.0f));
    Box(nullptr, "Behind", engine::Vector3(0.0f, 0.0f, -10.0f));
    Box(nullptr, "Aside", engine::Vector3(100.0f, 0.0f, 10.0f));
    std::string error;
    const auto head = ScenePath::ScreenPoint(*ScenePath::Find(world, "Figure/Head", error), "Figure/Head", error);
    ASSERT_TRUE(head) << error;
    EXPECT_NEAR(head->x, 320.0f, 0.01f) << "dead ahead is the middle of the screen";
    EXPECT_NEAR(head->y, 240.0f, 0.01f);
    // The parent's point is its children's colliders' centre, not its own position.
    const auto parent = ScenePath::ScreenPoint(*ScenePath::Find(world, "Figure", error), "Figure", error);
    ASSERT_TRUE(parent) << error;
    EXPECT_NEAR(parent->x, 320.0f, 0.01f);

    // The box sits on the camera's axis at z = -10, so its x and y alone would not rule it out;
    // its depth has to be checked.
    EXPECT_FALSE(ScenePath::ScreenPoint(*ScenePath::Find(world, "Behind", error), "Behind", error));
    EXPECT_EQ(error, "'Behind' is behind the camera");
    // In front of the camera but 100 across at a depth of 10, about 84 degrees off the axis, which
    // is far outside the view.
    EXPECT_FALSE(ScenePath::ScreenPoint(*ScenePath::Find(world, "Aside", error), "Aside", error));
    EXPECT_NE(error.find("'Aside' is off the screen"), std::string::npos) << error;
}

// Plays one pointer line at an existing box and one at a missing name, and catches the position
// the mapper reports. Parsing accepts both lines, because the path is looked up when the line is
// played.
TEST_F(WorldAimTest, AScriptPointerAtAnObjectOfTheWorldPressesWhereItShows) {
    Box(nullptr, "Target", engine::Vector3(2.0f, 1.0f, 10.0f));
    engine::InputMapper mapper(world);
    engine::Vector2 pressed{-1.0f};
    mapper.SetListener([&](const engine::RawInput& input) { pressed = input.position; });
    const InputScript script = std::get<InputScript>(InputScript::Parse("@1 down mouse at Target\n@2 down mouse at Nowhere\n"));
    app::ScriptPlayer player(script, world, mapper, nullptr);
    // An empty string means the lines due at this frame went through; otherwise the result is the
    // error, led by the number of the script line, as for frame 2 below.
    EXPECT_EQ(player.BeforeStep(1, 0.0), "");
    const engine::Vector3 expected = engine::Camera::Main()->WorldToScreenPoint(engine::Vector3(2.0f, 1.0f, 10.0f));
    EXPECT_NEAR(pressed.x, expected.x, 0.01f);
    EXPECT_NEAR(pressed.y, expected.y, 0.01f);
    EXPECT_GT(pressed.x, 320.0f) << "right of the middle";
    EXPECT_EQ(player.BeforeStep(2, 1.0 / 60.0), "line 2: no object 'Nowhere' in the scene");
}

// Plays each level in a run of its own: look at the first enemy's head, raise the scope, fire
// once, then read shot, hit and death from the trace. An ASSERT that fails ends the whole test, so
// the levels after it are not tried.
TEST(ScriptAimRunTest, ALookAtEveryLevelsFirstEnemysHeadKillsItWithOneShot) {
    // The order matters: the position in this array is saved as currentLevel, counted from 0, so
    // index 0 must be Level 1 and index 9 Level 10.
    const char* levels[] = {"Level 1 - Village street", "Level 2 - Harbour",     "Level 3 - Rooftop compound",
                            "Level 4 - Fuel depot",     "Level 5 - Mountain checkpoint", "Level 6 - Train yard",
                            "Level 7 - Market square",  "Level 8 - Construction site",   "Level 9 - Farm",
                            "Level 10 - Hillside camp"};
    programrun::Folder folder("look-at-levels");
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(levels[index]);
        // A data folder for each level, so progress saved by one run cannot change which level the
        // next one starts.
        const std::string data = "data" + std::to_string(index);
        folder.Save(data, "{\"coins\":0,\"currentLevel\":" + std::to_string(index) +
                              ",\"currentWeapon\":1,\"nextWeaponProgress\":0.0,\"unlockedWeapons\":[1]}");
        const std::string head = std::string("Levels/") + levels[index] + "/Agents/Enemy 1/Hips/Spine/Head";
        // The @70 lands on the look line, after the menu is dismissed at frames 60 to 62. The
        // lines that follow carry no frame and run in turn: press, wait 40, release to fire, then
        // 30 more frames for the result to reach the trace.
        folder.Write("s.txt", programrun::Script("@70 " + programrun::LookAndFire(head) + "wait 30\n"));
        const programrun::Outcome run = folder.Start("--seed 1 --script " + folder.In("s.txt"), data);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.Events("shot").size(), 1u);
        const auto hits = run.Events("hit");
        // Must be an ASSERT, since the lines below read hits[0].
        ASSERT_EQ(hits.size(), 1u) << "one shot, one hit";
        EXPECT_EQ(hits[0]["name"], "Enemy 1");
        EXPECT_EQ(hits[0]["part"], "Head");
        const auto dead = run.Events("agent_state", [](const nlohmann::json& l) { return l["name"] == "Enemy 1" && l["state"] == "Dead"; });
        EXPECT_EQ(dead.size(), 1u) << "the head shot did not kill";
    }
}

}  // namespace

namespace {

// Checks that a look which cannot be completed ends the run with status 1 and that the script goes
// no further. No save is written, so the run starts on a fresh data folder, and the path names an
// object of Level 1.
TEST(ScriptAimRunTest, ALookAtWhatTheViewCannotReachStopsTheRunNamingTheLineAndHowFarOffItIs) {
    programrun::Folder folder("look-at-reach");
    // The platform under the player's feet lies far below the look limits.
    folder.Write("s.txt", programrun::Script("@70 look at \"Levels/Level 1 - Village street/Firing platform/Platform 1\" over 60\n"
                                             "down finger 0 at Screens/Hud/FireButton\n"));
    const programrun::Outcome run = folder.Start("--seed 1 --script " + folder.In("s.txt"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("line 3: look at 'Levels/Level 1 - Village street/Firing platform/Platform 1': not under the "
                           "crosshair after 60 frames, still off by"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(run.Events("gun_state", [](const nlohmann::json& l) { return l["state"] == "ZoomingIn"; }).empty())
        << "the line after the failed look ran";
}

}  // namespace
