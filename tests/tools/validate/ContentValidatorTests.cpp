// The content validator on a small fixture folder: clean as it stands, and each planted fault
// reported with the file, object path, component and field an author would go to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/composition/GameTypes.h"
#include "tools/validate/ContentValidator.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using tools::ContentProblem;

// SetUp copies this folder and the tests edit the copy, so a planted fault never reaches the
// fixture itself.
const fs::path kFixture = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "tools/validate/content";
const fs::path kShipped = fs::path(LONGSHOT_TEST_SOURCE_DIR) / "../content";

// Each problem starts on a new line of its own, so the list stands below the assertion's text.
// With no problems the result is " none", so a failure message reads "reported: none" instead of
// stopping short.
std::string Describe(const std::vector<ContentProblem>& problems) {
    std::string out;
    for (const ContentProblem& p : problems) out += "\n  " + p.ToString();
    return out.empty() ? " none" : out;
}

// Keeps the order of the input and drops whatever is not an error, pending places among them, so
// that tests looking for a fault are not disturbed by the rest.
std::vector<ContentProblem> Errors(const std::vector<ContentProblem>& problems) {
    std::vector<ContentProblem> errors;
    for (const ContentProblem& p : problems) {
        if (p.severity == ContentProblem::Severity::Error) errors.push_back(p);
    }
    return errors;
}

// A fresh copy of the fixture, edited by the test, removed afterwards.
class ValidatorFixture : public ::testing::Test {
protected:
    // Runs before each test and again for each row of the planted faults, so RegisterGameTypes is
    // called many times in one process.
    void SetUp() override {
        game::RegisterGameTypes();
        // Assigned afresh, not appended to. A second SetUp within one test therefore arrives at
        // the same folder, since the test's name and the fixture's address have not changed.
        root = fs::temp_directory_path() /
               ("longshot-validate-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::string suffix = std::to_string(reinterpret_cast<std::uintptr_t>(this));
        // += on a path adds text without a separator, so the suffix stays part of the folder's own
        // name; /= would make a folder inside it.
        root += "-" + suffix;
        // The copy below does not overwrite, so it would throw on files left by a run that ended
        // before its TearDown. Removing a folder that is not there is no error.
        fs::remove_all(root);
        fs::copy(kFixture, root, fs::copy_options::recursive);
    }
    // Also called by hand between planted faults; GoogleTest's own call at the end then removes
    // the last copy.
    void TearDown() override { fs::remove_all(root); }

    // Rewrites one file of the copy, `file` being relative to root. If `change` throws, for
    // instance because ObjectAt finds no such object, the file has not yet been opened for writing
    // and keeps its text.
    void Edit(const std::string& file, const std::function<void(Json&)>& change) {
        Json j;
        {
            // The inner scope closes the reader before the same file is opened for writing, which
            // empties it.
            std::ifstream in(root / file);
            j = Json::parse(in);
        }
        change(j);
        std::ofstream out(root / file);
        out << j.dump(1);
    }

    // Makes a new validator on each call, so the result reflects the folder as the edits have left
    // it. Edits must come before the call.
    std::vector<ContentProblem> Validate() { return tools::ContentValidator(root).Run(); }

    fs::path root;
};

// Checks the whole list, pending places included, not just the errors. The other tests lean on
// this: what they find can then be put down to their own edits.
TEST_F(ValidatorFixture, TheFixtureIsClean) {
    const auto problems = Validate();
    EXPECT_TRUE(problems.empty()) << Describe(problems);
}

// One row of the table below. The file edited and the file blamed may differ: making the agents
// civilians edits templates/agent.json, but the error is expected at Levels/Level 1 in
// scenes/game.json, the level that can no longer be won.
struct PlantedFault {
    const char* name;
    const char* file;                    // the file the fault is planted in
    std::function<void(Json&)> plant;
    // File, object path, component and field must match exactly, so an empty string here means the
    // validator must leave that part empty; it is not a wildcard.
    ContentProblem expected;             // severity Error; message checked as a substring
};

// Walks down one name per level: {"Canvas", "Windows"} finds Canvas among the roots, then Windows
// among its children. The reference points into the document passed in, so changes made through it
// are what Edit writes back. `names` must hold at least one name, and of siblings that share a
// name the last is taken.
Json& ObjectAt(Json& roots, const std::vector<std::string>& names) {
    Json* level = &roots;
    Json* found = nullptr;
    for (const std::string& name : names) {
        // Throwing makes a test fail loudly when the fixture has been rearranged, where a silent
        // miss would plant nothing.
        if (level == nullptr) throw std::runtime_error("fixture object has no children to hold " + name);
        found = nullptr;
        for (Json& o : *level) {
            if (o["name"] == name) found = &o;
        }
        if (found == nullptr) throw std::runtime_error("fixture has no object " + name);
        // An object without children is an error only if another name follows; as the last name it
        // is a normal result.
        level = found->contains("children") ? &(*found)["children"] : nullptr;
    }
    return *found;
}

// Each row starts from a clean copy, plants one fault and passes when at least one error matches.
// Further errors are allowed, since one fault can break several rules.
TEST_F(ValidatorFixture, EachPlantedFaultIsReportedWhereAnAuthorWouldMendIt) {
    // The numbers in the plants, such as components[5] or states[3], are positions in the
    // fixture's arrays. Adding, removing or reordering entries in those files moves what a row
    // edits, so the rows must be changed along with them.
    const std::vector<PlantedFault> faults = {
        {"a missing sound key", "configs/sounds.json", [](Json& j) { j["fields"]["Sounds"].erase("Shot2"); },
         {ContentProblem::Severity::Error, "configs/sounds.json", "", "SoundConfig", "Sounds", "Shot2"}},
        {"a sound whose clip is not there", "configs/sounds.json",
         [](Json& j) { j["fields"]["Sounds"]["BulletHit1"]["Clip"] = "sounds/gone.wav"; },
         {ContentProblem::Severity::Error, "configs/sounds.json", "", "SoundConfig", "Sounds.BulletHit1.Clip", "sounds/gone.wav"}},
        {"a dangling object reference", "scenes/game.json",
         [](Json& j) { ObjectAt(j["objects"], {"Reloader"})["components"][0]["fields"]["blackPatch"] = "Canvas/Curtain"; },
         {ContentProblem::Severity::Error, "scenes/game.json", "Reloader", "ReloadSceneManager", "blackPatch", "Canvas/Curtain"}},
        {"a dangling template reference", "configs/rifle_2.json",
         [](Json& j) { j["fields"]["Template"] = "templates/rifle_two.json"; },
         {ContentProblem::Severity::Error, "configs/rifle_2.json", "", "WeaponConfig", "Template", "templates/rifle_two.json"}},
        {"an agent without a head collider", "templates/agent.json",
         [](Json& j) { j["template"]["children"][1]["components"].erase(1); },
         {ContentProblem::Severity::Error, "templates/agent.json", "Agent", "AgentView", "headCollider", "BodyPartMono Head"}},
        {"an agent whose head collider is unset", "templates/agent.json",
         [](Json& j) { j["template"]["components"][5]["fields"]["headCollider"] = nullptr; },
         {ContentProblem::Severity::Error, "templates/agent.json", "Agent", "AgentView", "headCollider", "no head collider"}},
        {"a level scene without its result windows", "scenes/game.json",
         [](Json& j) { ObjectAt(j["objects"], {"Canvas", "Windows"})["components"].erase(0); },
         {ContentProblem::Severity::Error, "scenes/game.json", "", "UINavigation", "", "has none"}},
        {"a firing position without the player's body", "scenes/game.json",
         [](Json& j) { ObjectAt(j["objects"], {"Positions", "Level 1", "Player"}).erase("components"); },
         {ContentProblem::Severity::Error, "scenes/game.json", "Positions/Level 1", "LevelsManager", "_playerPositions", "PlayerView"}},
        {"a level whose agents are all civilians", "templates/agent.json",
         [](Json& j) { j["template"]["components"][5]["fields"]["_isCivil"] = true; },
         {ContentProblem::Severity::Error, "scenes/game.json", "Levels/Level 1", "AgentView", "_isCivil", "never be won"}},
        {"a dangling reference in an instance override", "scenes/game.json",
         [](Json& j) { ObjectAt(j["objects"], {"Levels", "Level 1", "Agent"})["overrides"]["AgentView"]["_targetPosition"] = "Levels/Level 1/Roof"; },
         {ContentProblem::Severity::Error, "scenes/game.json", "Levels/Level 1/Agent", "AgentView", "_targetPosition", "Levels/Level 1/Roof"}},
        {"an agent animator without a trigger", "animators/agent.json",
         [](Json& j) { j["parameters"].erase(3); j["transitions"].erase(1); },
         {ContentProblem::Severity::Error, "templates/agent.json", "Agent", "Animator", "controller", "\"Run\""}},
        {"an agent animator without an event", "animators/agent.json",
         [](Json& j) { j["states"][3]["events"] = Json::array(); },
         {ContentProblem::Severity::Error, "templates/agent.json", "Agent", "Animator", "controller", "OnShot"}},
        {"a level without a camera", "scenes/game.json",
         [](Json& j) { ObjectAt(j["objects"], {"Positions", "Level 1", "Pivot", "Camera"}).erase("components"); },
         {ContentProblem::Severity::Error, "scenes/game.json", "Positions/Level 1", "LevelsManager", "_playerPositions", "no camera"}},
        {"a firing position authored active", "scenes/game.json",
         [](Json& j) { ObjectAt(j["objects"], {"Positions", "Level 1"}).erase("active"); },
         {ContentProblem::Severity::Error, "scenes/game.json", "Positions/Level 1", "LevelsManager", "_playerPositions", "active"}},
        {"a level without a navigation mesh", "scenes/game.json",
         [](Json& j) { ObjectAt(j["objects"], {"Levels", "Level 1"}).erase("components"); },
         {ContentProblem::Severity::Error, "scenes/game.json", "Levels/Level 1", "NavMeshSurface", "", "navigation"}},
        {"a rifle without a config", "configs/root.json", [](Json& j) { j["fields"]["Weapons"].erase("SniperRifle_3"); },
         {ContentProblem::Severity::Error, "configs/root.json", "", "RootConfig", "Weapons", "SniperRifle_3"}},
        {"a rifle config for the wrong rifle", "configs/rifle_3.json",
         [](Json& j) { j["fields"]["weaponType"] = "SniperRifle_2"; },
         {ContentProblem::Severity::Error, "configs/rifle_3.json", "", "WeaponConfig", "weaponType", "SniperRifle_3"}},
        {"a selectable rifle missing from the arsenal", "templates/arsenal.json",
         [](Json& j) { j["template"]["components"][0]["fields"]["allWeapons"].erase(1); },
         {ContentProblem::Severity::Error, "templates/arsenal.json", "Arsenal", "WeaponInfoCollector", "allWeapons", "SniperRifle_2"}},
        {"a barrel missing a part", "templates/barrel.json",
         [](Json& j) { j["template"]["components"][0]["fields"]["ExplodedBarrel"] = nullptr; },
         {ContentProblem::Severity::Error, "templates/barrel.json", "Barrel", "ExplosionBarrel", "ExplodedBarrel", "five"}},
        {"an unknown component field", "templates/rifle.json",
         [](Json& j) { j["template"]["components"][0]["fields"] = {{"colour", "#FF0000"}}; },
         {ContentProblem::Severity::Error, "templates/rifle.json", "Rifle", "MeshRenderer", "colour", "unknown field"}},
        {"a build list whose game scene has another name", "scenes/game.json", [](Json& j) { j["scene"] = "Level"; },
         {ContentProblem::Severity::Error, "build.json", "", "", "scenes", "Game"}},
        {"a looping state far shorter than a frame", "animators/agent.json", [](Json& j) { j["states"][3]["length"] = 1e-30; },
         {ContentProblem::Severity::Error, "animators/agent.json", "", "", "",
          "states[3], field 'length': is 1e-30 s; a clip lasts from 0.01 to 3600 s"}},
        {"a magazine larger than the HUD draws", "configs/rifle_2.json", [](Json& j) { j["fields"]["Ammo"] = 1000000000; },
         {ContentProblem::Severity::Error, "configs/rifle_2.json", "", "WeaponConfig", "Ammo", "outside its bound, 1 to 100"}},
    };
    for (const PlantedFault& fault : faults) {
        // Names the row in a failure. The check below is not fatal, so one failing row does not
        // keep the later ones from running.
        SCOPED_TRACE(fault.name);
        // Throws away the previous row's edits, or on the first pass the copy GoogleTest's SetUp
        // made. Without this the faults would pile up, and a row could pass on an error planted by
        // an earlier one.
        TearDown();
        SetUp();
        Edit(fault.file, fault.plant);
        const auto errors = Errors(Validate());
        bool found = false;
        for (const ContentProblem& p : errors) {
            // The message is matched as a substring, so its wording may change around the key
            // part: for the missing clip, any text naming sounds/gone.wav will do, provided the
            // field is exactly Sounds.BulletHit1.Clip.
            found = found || (p.file == fault.expected.file && p.objectPath == fault.expected.objectPath &&
                              p.component == fault.expected.component && p.field == fault.expected.field &&
                              p.message.find(fault.expected.message) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << fault.expected.ToString() << "\nreported:" << Describe(errors);
    }
}

// Plants four faults, two in each of two files, so that stopping at the first fault, or at the
// first faulty file, would show.
TEST_F(ValidatorFixture, EveryProblemIsReportedNotOnlyTheFirst) {
    Edit("scenes/game.json", [](Json& j) {
        ObjectAt(j["objects"], {"Reloader"})["components"][0]["fields"]["blackPatch"] = "Canvas/Curtain";
        ObjectAt(j["objects"], {"Positions", "Level 1", "Pivot", "Camera"}).erase("components");
    });
    Edit("configs/sounds.json", [](Json& j) {
        j["fields"]["Sounds"].erase("Shot1");
        j["fields"]["Sounds"].erase("PlayerKilled");
    });
    const auto errors = Errors(Validate());
    // Searches the full text from ToString, not just the message, so the words may also stand in
    // the object path or field. The && binds tighter than ?:, so an error adds 1 only when both
    // file and text match.
    auto count = [&](const std::string& file, const std::string& text) {
        int n = 0;
        for (const ContentProblem& p : errors) n += p.file == file && p.ToString().find(text) != std::string::npos ? 1 : 0;
        return n;
    };
    // Exactly one each: 0 would mean the validator stopped early or missed the fault, 2 that it
    // reported the same fault twice.
    EXPECT_EQ(count("scenes/game.json", "Canvas/Curtain"), 1) << Describe(errors);
    EXPECT_EQ(count("scenes/game.json", "no camera"), 1) << Describe(errors);
    EXPECT_EQ(count("configs/sounds.json", "sound Shot1"), 1) << Describe(errors);
    EXPECT_EQ(count("configs/sounds.json", "sound PlayerKilled"), 1) << Describe(errors);
}

TEST_F(ValidatorFixture, ABrokenFileIsReportedAndTheRestStillChecked) {
    {
        // Cuts the file off inside an open object. Edit cannot do this, as it writes a parsed
        // document back and so produces well-formed JSON. The scope closes the stream, so the text
        // is on disk before the validator reads it.
        std::ofstream out(root / "templates/rifle.json");
        out << "{ \"template\": { \"name\": \"Rifle\", ";
    }
    // A second fault in a file that has nothing to do with the rifle, to show that checking goes
    // on past the unreadable one.
    Edit("configs/sounds.json", [](Json& j) { j["fields"]["Sounds"].erase("EnemyHurt2"); });
    const auto errors = Errors(Validate());
    // Only these two errors are looked for; others that follow from the broken template are let
    // pass.
    bool broken = false, sound = false;
    for (const ContentProblem& p : errors) {
        broken = broken || (p.file == "templates/rifle.json" && p.message.find("JSON") != std::string::npos);
        sound = sound || (p.file == "configs/sounds.json" && p.message.find("EnemyHurt2") != std::string::npos);
    }
    EXPECT_TRUE(broken) << Describe(errors);
    EXPECT_TRUE(sound) << Describe(errors);
}

TEST_F(ValidatorFixture, PlacesKeptForPiecesNotYetAuthoredArePendingNotErrors) {
    Edit("scenes/game.json", [](Json& j) {
        // The new object has a name and a position but no template or components. Json turns the
        // list of string-keyed pairs into an object, while {4, 0, 12} becomes an array.
        ObjectAt(j["objects"], {"Levels", "Level 1"})["children"].push_back(
            {{"name", "Enemy 2 (awaiting the agents enemy template)"}, {"position", {4, 0, 12}}});
    });
    const auto problems = Validate();
    // Fatal, because the lines below index the first element. It counts the unfiltered list, since
    // Errors would drop the very entry under test, and relies on the fixture having no problems of
    // its own.
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].severity, ContentProblem::Severity::Pending);
    EXPECT_EQ(problems[0].objectPath, "Levels/Level 1/Enemy 2 (awaiting the agents enemy template)");
}

TEST(ContentProblemText, NamesFileObjectComponentAndField) {
    // With all parts given, component and field are joined by a dot and the others by a colon and
    // a space.
    const ContentProblem p{ContentProblem::Severity::Error, "scenes/game.json", "Positions/Level 2", "LevelsManager",
                           "_playerPositions", "firing position 2 has no camera"};
    EXPECT_EQ(p.ToString(), "scenes/game.json: Positions/Level 2: LevelsManager._playerPositions: firing position 2 has no camera");
    // An empty object path prints as one dash, and an empty component and field together as one
    // more, so the columns keep their places.
    const ContentProblem whole{ContentProblem::Severity::Error, "layers.json", "", "", "", "the layer table is missing"};
    EXPECT_EQ(whole.ToString(), "layers.json: -: -: the layer table is missing");
}

// Checks the real content folder in place and edits nothing. It does not use the fixture class, so
// it registers the game types itself. Pending places are filtered out and do not fail it.
TEST(ShippedContent, HasNoErrors) {
    game::RegisterGameTypes();
    const auto errors = Errors(tools::ContentValidator(kShipped).Run());
    EXPECT_TRUE(errors.empty()) << Describe(errors);
}

}  // namespace
