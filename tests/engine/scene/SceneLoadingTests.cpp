/*
 * Loads JSON scenes, templates and config assets through a ContentLibrary and checks both what
 * gets built and how faulty content is refused. Good content comes from the fixture folder in the
 * source tree; faulty content is written into a temporary folder that then serves as the library's
 * root. A table of BrokenCase rows drives one test body, which writes the row's text out, loads it
 * and searches the ContentError message for the pieces the row lists. Types have to be registered
 * before a load can name them, so RegisterTestTypes runs ahead of the loads. Later tests cover the
 * outline callback, which names objects to leave out before they are built, and overrides on
 * template instances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/AssetRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "TestComponents.h"

using engine::ContentError;
using engine::ContentLibrary;
using engine::SceneObject;
using namespace scenetest;

// Shared with the scene manager tests, hence defined outside the anonymous namespace. It runs once
// per test, so many times in one process, and registering the same type again has to be harmless.
void scenetest::RegisterTestTypes() {
    engine::ComponentRegistry::Register<TestTurret>();
    engine::ComponentRegistry::Register<TestPartner>();
    // The string is what a config file gives as its "asset", as in the tuning.json text written by
    // BrokenRecordNamesTheFieldInsideIt.
    engine::ConfigAssetRegistry::Register<TestTuning>("TestTuning");
}

namespace {

// The build has to define LONGSHOT_TEST_SOURCE_DIR. This folder lies in the source tree, so tests
// that need altered content work in a temporary folder and leave this one as it is.
const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "engine/scene/content";

class SceneLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestTypes(); }
    // gtest makes a new fixture object for each test, so assets loaded by one test are not carried
    // into the next. The member is constructed before SetUp registers the types; no load happens
    // until the test body.
    ContentLibrary content{kFixtures};
};

// The expected values mirror scenes/fixture.json and the files it refers to, so they have to
// change together.
TEST_F(SceneLoadingTest, FixtureSceneLoadsWithFieldsReferencesTemplatesAndAssets) {
    engine::PreparedScene scene = content.LoadScene("scenes/fixture.json");
    EXPECT_EQ(scene.name, "Fixture");
    // An ASSERT, since the next lines index up to roots[2] and would read out of bounds in a
    // shorter list.
    ASSERT_EQ(scene.roots.size(), 3u);
    SceneObject& rig = *scene.roots[0];
    SceneObject& backup = *scene.roots[1];
    SceneObject& shell = *scene.roots[2];

    EXPECT_NEAR(rig.GetTransform().LocalPosition().y, 2.0f, 1e-6f);
    EXPECT_NEAR(rig.GetTransform().LocalEulerAngles().x, 10.0f, 1e-3f);
    EXPECT_FALSE(backup.ActiveSelf());
    EXPECT_FALSE(backup.GetComponent<TestPartner>()->Enabled());

    auto* turret = rig.GetComponent<TestTurret>();
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->ammo, 5);
    EXPECT_FLOAT_EQ(turret->speed, 2.5f);
    EXPECT_EQ(turret->label, "north");
    EXPECT_TRUE(turret->armed);
    EXPECT_EQ(turret->mode, FireMode::Burst);
    EXPECT_EQ(turret->aim, engine::Vector3(1, 2, 3));
    // 128/255 is about 0.502. A channel scaled by 256 would give 0.5 and fail, as the comparison
    // allows only a few units in the last place.
    EXPECT_FLOAT_EQ(turret->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(turret->tint.a, 128.0f / 255.0f);
    // Find takes a path relative to this transform and its result is dereferenced at once, so the
    // fixture must keep a Muzzle below a Pivot in the rig.
    SceneObject* muzzle = &rig.GetTransform().Find("Pivot/Muzzle")->Owner();
    // References are compared by address: they must reach the very objects of this copy, not
    // others of the same name.
    EXPECT_EQ(turret->muzzle.Get(), muzzle);
    EXPECT_EQ(muzzle->Tag(), "Muzzle");
    EXPECT_EQ(turret->pivot.Get(), rig.GetTransform().Find("Pivot"));
    EXPECT_EQ(turret->partner.Get(), backup.GetComponent<TestPartner>());
    ASSERT_EQ(turret->waypoints.size(), 2u);
    EXPECT_EQ(turret->waypoints[1].Get(), &backup);
    // at() throws on a missing key, which gtest reports as a failure, where [] would quietly
    // insert a default value.
    EXPECT_FLOAT_EQ(turret->weights.at(FireMode::Burst), 0.5f);
    ASSERT_NE(turret->config, nullptr);
    EXPECT_FLOAT_EQ(turret->config->range, 150.0f);
    EXPECT_EQ(turret->config->damage.at(FireMode::Single), 30);
    EXPECT_EQ(turret->config->sounds.at(FireMode::Burst).clip, "burst.wav");
    EXPECT_FLOAT_EQ(turret->config->sounds.at(FireMode::Burst).volumeScale, 0.5f);
    EXPECT_FLOAT_EQ(turret->config->sounds.at(FireMode::Single).volumeScale, 1.0f) << "left out: the record's default";
    ASSERT_NE(turret->projectile, nullptr);
    // The referenced template is the asset itself, whose root is named Shell, while the instance
    // placed in the scene goes by Shell 1.
    EXPECT_EQ(turret->projectile->Root().Name(), "Shell");

    // The template instance is a copy with its own internal reference.
    EXPECT_EQ(shell.Name(), "Shell 1");
    EXPECT_NEAR(shell.GetTransform().LocalPosition().x, 4.0f, 1e-6f);
    auto* partner = shell.GetComponent<TestPartner>();
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->tip.Get(), &shell.GetTransform().Find("Tip")->Owner());
    EXPECT_EQ(partner->created, 0) << "nothing runs before the scene is activated";

    // Pointer equality: loading a path again through the same library hands back the object the
    // turret already holds.
    EXPECT_EQ(content.Load<TestTuning>("configs/tuning.json"), turret->config) << "assets are shared";
    // The temporary scene lives until the comparison is done, so its turret still exists when
    // config is read.
    EXPECT_EQ(content.LoadScene("scenes/fixture.json").roots[0]->GetComponent<TestTurret>()->config, turret->config);
}

/// One malformed file and what its error must name.
struct BrokenCase {
    // Also becomes the test's name, so it has to stay unique once other characters than letters
    // and digits are replaced.
    const char* what;
    // Not owned. The rows point at string literals or at the namespace-scope strings below, which
    // outlive the tests.
    const char* sceneJson;             // the scene file's text
    std::vector<const char*> mentions;  // every piece the message must contain
};

// Puts one component on Inner, a child of the root Holder. The nesting gives an error a path of
// two parts to report, "Holder/Inner".
std::string SceneWith(const std::string& component) {
    return R"({"scene":"Broken","objects":[{"name":"Holder","children":[{"name":"Inner","components":[)" + component +
           "]}]}]}";
}

// Has no library member, because each row needs one rooted in its own temporary folder; the test
// body makes it.
class BrokenSceneTest : public ::testing::TestWithParam<BrokenCase> {
protected:
    void SetUp() override { RegisterTestTypes(); }
};

TEST_P(BrokenSceneTest, IsRefusedWithAMessageNamingWhere) {
    const BrokenCase& c = GetParam();
    engine::ScopedDataDirectory dir;  // a fresh temporary folder to act as the content folder
    std::filesystem::create_directories(dir.Path() / "scenes");
    // Without the recursive option, copy takes a folder's direct files but not its subfolders.
    // These come along so that a row does not fail merely because the content folder lacks them.
    std::filesystem::copy(kFixtures / "templates", dir.Path() / "templates");
    std::filesystem::copy(kFixtures / "configs", dir.Path() / "configs");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it. The other tests here rely on the same thing.
    std::ofstream(dir.Path() / "scenes/broken.json") << c.sceneJson;
    ContentLibrary content(dir.Path());
    try {
        content.LoadScene("scenes/broken.json");
        // FAIL records the failure and returns from the test, so the handler below sees what the
        // loader threw. An exception of another type passes the handler and gtest reports it.
        FAIL() << c.what << ": was accepted";
    } catch (const ContentError& error) {
        const std::string message = error.what();
        // Each piece may stand anywhere in the message, so wording and order around the pieces can
        // change without breaking a row.
        for (const char* piece : c.mentions) {
            EXPECT_NE(message.find(piece), std::string::npos) << c.what << ": '" << message << "' lacks '" << piece << "'";
        }
    }
}

// Valid values without a trailing comma, so that a case can append one more field. config is not
// among them, which lets the cases about it add their own. It must stay above the strings built
// from it, since namespace-scope objects of a file are initialised in order of definition.
const std::string kGoodTurretFields =
    R"("ammo":1,"speed":1,"label":"x","armed":false,"mode":"Single","aim":[0,0,0],"tint":[1,1,1],"muzzle":null,"pivot":null,"partner":null,"waypoints":[])";

// The argument is everything between the braces of "fields". Nothing is filled in, so a caller
// that wants a complete turret has to pass all its fields.
std::string TurretWith(const std::string& extra) {
    return SceneWith(R"({"type":"TestTurret","fields":{)" + extra + "}}");
}

// The texts are built once and kept alive for the parameter table.
const std::string kUnknownComponent = SceneWith(R"({"type":"NoSuchThing"})");
// The appended text begins with the comma, giving ...,"waypoints":[],"ammunition":3 at the end of
// the fields.
const std::string kUnknownField = TurretWith(kGoodTurretFields + R"(,"ammunition":3)");
// Several fields are absent here, but the row expects the message to name speed, the one listed
// after ammo.
const std::string kMissingField = TurretWith(R"("ammo":1)");
const std::string kWrongType = TurretWith(R"("ammo":"five","speed":1,"label":"x","armed":false,"mode":"Single","aim":[0,0,0],"tint":[1,1,1],"muzzle":null,"pivot":null,"partner":null,"waypoints":[])");
// Auto is not a name of the enum, and the row expects the message to quote it and list the valid
// names.
const std::string kWrongEnum = TurretWith(R"("ammo":1,"speed":1,"label":"x","armed":false,"mode":"Auto","aim":[0,0,0],"tint":[1,1,1],"muzzle":null,"pivot":null,"partner":null,"waypoints":[])");
const std::string kShortVector = TurretWith(R"("ammo":1,"speed":1,"label":"x","armed":false,"mode":"Single","aim":[0,0],"tint":[1,1,1],"muzzle":null,"pivot":null,"partner":null,"waypoints":[])");
// Holder exists but has no child called Nowhere, so the path fails at its last part.
const std::string kDangling = TurretWith(R"("ammo":1,"speed":1,"label":"x","armed":false,"mode":"Single","aim":[0,0,0],"tint":[1,1,1],"muzzle":"Holder/Nowhere","pivot":null,"partner":null,"waypoints":[])");
// Holder is a real object, but the scene's one component sits on Inner, so the path resolves and
// the component lookup is what fails.
const std::string kWrongRefType = TurretWith(R"("ammo":1,"speed":1,"label":"x","armed":false,"mode":"Single","aim":[0,0,0],"tint":[1,1,1],"muzzle":null,"pivot":null,"partner":"Holder","waypoints":[])");
const std::string kMissingTemplate = R"({"scene":"Broken","objects":[{"name":"Holder","instance":"templates/gone.json"}]})";
// The path stays inside the content folder, so the refusal is about the absent file, unlike the
// case after it.
const std::string kMissingAsset = TurretWith(kGoodTurretFields + R"(,"config":"configs/gone.json")");
// Expected to be refused for where the path leads, "climbs out", and not with the "does not exist"
// of the missing asset.
const std::string kUnsafePath = TurretWith(kGoodTurretFields + R"(,"config":"../../etc/passwd")");
// The row expects "cannot be authored" where ammunition gets "unknown field", so the two refusals
// have to stay distinct.
const std::string kRuntimeField = TurretWith(kGoodTurretFields + R"(,"onFire":"Boom")");
// This fault and the next lie in the object's own keys, so the message has to name the object and
// there is no component to mention.
const std::string kUnknownLayer = R"({"scene":"Broken","objects":[{"name":"Holder","layer":"Water"}]})";
const std::string kUnknownKey = R"({"scene":"Broken","objects":[{"name":"Holder","colour":"red"}]})";

// The first row is JSON cut off inside an array, the second is valid JSON of the wrong shape;
// their different messages keep the parser's refusal apart from the scene format's.
INSTANTIATE_TEST_SUITE_P(
    Content, BrokenSceneTest,
    ::testing::Values(
        BrokenCase{"bad JSON", R"({"scene":"Broken","objects":[)", {"scenes/broken.json", "not valid JSON"}},
        BrokenCase{"not a scene", R"([1,2,3])", {"scenes/broken.json", "a scene file is"}},
        BrokenCase{"unknown component", kUnknownComponent.c_str(), {"scenes/broken.json", "Holder/Inner", "NoSuchThing", "unknown component type"}},
        BrokenCase{"unknown field", kUnknownField.c_str(), {"Holder/Inner", "TestTurret", "ammunition", "unknown field"}},
        BrokenCase{"missing field", kMissingField.c_str(), {"Holder/Inner", "TestTurret", "field 'speed'", "missing field"}},
        BrokenCase{"wrong value type", kWrongType.c_str(), {"Holder/Inner", "TestTurret", "field 'ammo'", "whole number"}},
        BrokenCase{"unknown enum name", kWrongEnum.c_str(), {"field 'mode'", "'Auto'", "Single, Burst"}},
        BrokenCase{"short vector", kShortVector.c_str(), {"field 'aim'", "3 numbers"}},
        BrokenCase{"dangling reference", kDangling.c_str(), {"Holder/Inner", "field 'muzzle'", "Holder/Nowhere"}},
        BrokenCase{"reference of the wrong type", kWrongRefType.c_str(), {"field 'partner'", "no component"}},
        BrokenCase{"missing template", kMissingTemplate.c_str(), {"object 'Holder'", "templates/gone.json"}},
        BrokenCase{"missing asset", kMissingAsset.c_str(), {"field 'config'", "configs/gone.json", "does not exist"}},
        BrokenCase{"path out of the content folder", kUnsafePath.c_str(), {"field 'config'", "climbs out"}},
        BrokenCase{"field that cannot be authored", kRuntimeField.c_str(), {"field 'onFire'", "cannot be authored"}},
        BrokenCase{"unknown layer", kUnknownLayer.c_str(), {"object 'Holder'", "Water"}},
        BrokenCase{"unknown object key", kUnknownKey.c_str(), {"object 'Holder'", "colour"}}),
    [](const ::testing::TestParamInfo<BrokenCase>& param) {
        // gtest takes only letters, digits and underscores in a parameter name, so "bad JSON"
        // becomes "bad_JSON".
        std::string name = param.param.what;
        for (char& ch : name) {
            // isalnum is undefined for negative values other than EOF, which a plain char can
            // hold, hence the cast.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// The text "loud" stands where a number belongs, inside a record that is itself a map value. The
// expected name joins field and member with a dot and leaves the map key out: sounds.volumeScale,
// not sounds.Single.volumeScale.
TEST_F(SceneLoadingTest, BrokenRecordNamesTheFieldInsideIt) {
    engine::ScopedDataDirectory dir;
    std::filesystem::create_directories(dir.Path() / "configs");
    std::ofstream(dir.Path() / "configs/tuning.json")
        << R"({"asset":"TestTuning","fields":{"range":1,"damage":{},"sounds":{"Single":{"clip":"a.wav","volumeScale":"loud"}}}})";
    ContentLibrary broken(dir.Path());
    try {
        broken.Load<TestTuning>("configs/tuning.json");
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("field 'sounds.volumeScale'"), std::string::npos) << e.what();
    }
}

TEST_F(SceneLoadingTest, MissingSceneFileIsReported) {
    // EXPECT_THROW checks the type alone, so the inner handler looks at the message and then
    // passes the same exception on with a bare throw.
    EXPECT_THROW(
        {
            try {
                content.LoadScene("scenes/none.json");
            } catch (const ContentError& e) {
                EXPECT_NE(std::string(e.what()).find("scenes/none.json"), std::string::npos);
                throw;
            }
        },
        ContentError);
}

// The child is an instance of the very file being loaded, so expanding it would recurse without
// end if the loader did not notice the cycle.
TEST_F(SceneLoadingTest, TemplateThatIncludesItselfIsRefused) {
    engine::ScopedDataDirectory dir;
    std::filesystem::create_directories(dir.Path() / "templates");
    std::ofstream(dir.Path() / "templates/loop.json")
        << R"({"template":{"name":"Loop","children":[{"name":"Again","instance":"templates/loop.json"}]}})";
    ContentLibrary looping(dir.Path());
    try {
        looping.Load<engine::Template>("templates/loop.json");
        FAIL() << "a template that includes itself was accepted";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("includes itself"), std::string::npos) << e.what();
    }
}

TEST_F(SceneLoadingTest, AnOutlineNamesTheReferencesOfTheFirstComponentOfAType) {
    std::vector<std::vector<std::string>> seen;
    // The empty second argument means no progress callback. Returning an empty list leaves nothing
    // out, so this callback only looks at the outline.
    content.LoadScene("scenes/fixture.json", {}, [&seen](const engine::SceneOutline& outline) {
        seen.push_back(outline.ReferencePaths("TestTurret", "waypoints"));
        seen.push_back(outline.ReferencePaths("TestTurret", "partner"));
        seen.push_back(outline.ReferencePaths("TestTurret", "pivot"));
        seen.push_back(outline.ReferencePaths("TestTurret", "noSuchField"));
        seen.push_back(outline.ReferencePaths("NoSuchComponent", "waypoints"));
        return std::vector<std::string>{};
    });
    // Paths come in the order of the list, Rig before Backup. An unknown field or component type
    // gives an empty list and not an error.
    const std::vector<std::vector<std::string>> expected{{"Rig", "Backup"}, {"Backup"}, {"Rig/Pivot"}, {}, {}};
    EXPECT_EQ(seen, expected);
}

TEST_F(SceneLoadingTest, ObjectsLeftOutAreNeverBuiltAndWhatReferredToThemIsLeftEmpty) {
    std::vector<float> progress;
    // The callback names a root, a nested object and a path that matches nothing. Of the three
    // roots two remain, so Shell 1 moves from index 2 to index 1.
    engine::PreparedScene scene = content.LoadScene(
        "scenes/fixture.json", [&progress](float f) { progress.push_back(f); },
        [](const engine::SceneOutline&) { return std::vector<std::string>{"Backup", "Rig/Pivot", "Nowhere"}; });
    ASSERT_EQ(scene.roots.size(), 2u) << "Backup, a root, is not built";
    SceneObject& rig = *scene.roots[0];
    EXPECT_EQ(scene.roots[1]->Name(), "Shell 1");
    EXPECT_TRUE(rig.Children().empty()) << "Rig/Pivot is not built, nor its child";
    const auto* turret = rig.GetComponent<TestTurret>();
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->partner.Get(), nullptr) << "a reference to a left-out object stays empty";
    EXPECT_EQ(turret->pivot.Get(), nullptr);
    EXPECT_EQ(turret->muzzle.Get(), nullptr) << "so does one to an object below it";
    ASSERT_EQ(turret->waypoints.size(), 2u) << "a list keeps its length";
    // The kept entry stays at its index; only the slot of the left-out object is emptied.
    EXPECT_EQ(turret->waypoints[0].Get(), &rig);
    EXPECT_EQ(turret->waypoints[1].Get(), nullptr);
    EXPECT_EQ(turret->ammo, 5) << "the rest is read as always";
    EXPECT_EQ(scene.leftOut, (std::vector<std::string>{"Backup", "Rig/Pivot"})) << "a path naming nothing is not listed";
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f) << "the progress counts only what is built, to the end";
}

TEST_F(SceneLoadingTest, WhatIsLeftOutIsNotCheckedButEverythingBuiltStillIs) {
    struct Case {
        const char* what;
        std::vector<std::string> leftOut;
        bool loads;
        // Compared only when the scene loads with Holder in it, which is the first row; the other
        // rows' 0 is not read.
        std::size_t holderChildren;
    };
    const std::string broken = SceneWith(R"({"type":"NoSuchThing"})");  // Holder/Inner has an unknown component
    engine::ScopedDataDirectory dir;
    std::filesystem::create_directories(dir.Path() / "scenes");
    std::ofstream(dir.Path() / "scenes/broken.json") << broken;
    // One library serves all the rows, so a load's outcome must not depend on what an earlier load
    // left out or refused.
    ContentLibrary library(dir.Path());
    for (const Case& c : {Case{"the faulty object left out", {"Holder/Inner"}, true, 0},
                          Case{"its parent left out", {"Holder"}, true, 0},
                          Case{"another object left out", {"Elsewhere"}, false, 0},
                          Case{"nothing left out", {}, false, 0}}) {
        // Adds the row's description to any failure reported in this pass of the loop.
        SCOPED_TRACE(c.what);
        try {
            engine::PreparedScene scene =
                library.LoadScene("scenes/broken.json", {}, [&c](const engine::SceneOutline&) { return c.leftOut; });
            EXPECT_TRUE(c.loads) << "accepted";
            // Holder counts as left out only when listed itself. Listing "Holder/Inner" leaves one
            // root without children, listing "Holder" leaves no root at all.
            const bool holderKept = std::find(c.leftOut.begin(), c.leftOut.end(), "Holder") == c.leftOut.end();
            ASSERT_EQ(scene.roots.size(), holderKept ? 1u : 0u);
            if (holderKept) {
                EXPECT_EQ(scene.roots[0]->Children().size(), c.holderChildren);
            }
        } catch (const ContentError& error) {
            EXPECT_FALSE(c.loads) << error.what();
            EXPECT_NE(std::string(error.what()).find("NoSuchThing"), std::string::npos) << error.what();
        }
    }
}

}  // namespace

namespace {

// Places the same template twice, once as it is and once with its tip redirected, then tries
// overrides that must be refused. There is no fixture class, so the test registers the types
// itself.
TEST(SceneOverrides, InstancesChangeTheirRootsFieldsAndKeepTheRest) {
    RegisterTestTypes();
    engine::ScopedDataDirectory dir;
    std::filesystem::create_directories(dir.Path() / "templates");
    std::filesystem::create_directories(dir.Path() / "scenes");
    std::ofstream(dir.Path() / "templates/shell.json") << R"({"template": {"name": "Shell",
        "children": [{"name": "Tip"}],
        "components": [{"type": "TestPartner", "fields": {"tip": "Shell/Tip"}}]}})";
    std::ofstream(dir.Path() / "scenes/s.json") << R"({"scene": "S", "objects": [
        {"name": "Mark"},
        {"name": "Plain", "instance": "templates/shell.json"},
        {"name": "Moved", "instance": "templates/shell.json", "overrides": {"TestPartner": {"tip": "Mark"}}}]})";
    ContentLibrary content(dir.Path());
    engine::PreparedScene scene = content.LoadScene("scenes/s.json");
    ASSERT_EQ(scene.roots.size(), 3u);
    // The template writes this path as Shell/Tip, from its own root's name, yet it must resolve
    // inside an instance that the scene calls Plain.
    EXPECT_EQ(scene.roots[1]->GetComponent<TestPartner>()->tip.Get(), &scene.roots[1]->GetTransform().Find("Tip")->Owner())
        << "without overrides the template's own reference, into the copy";
    EXPECT_EQ(scene.roots[2]->GetComponent<TestPartner>()->tip.Get(), scene.roots[0].get()) << "a path in the scene's file";

    // In order: a registered type the template's root lacks, a field the component lacks, a type
    // that is not registered, and a path that names no object in the scene.
    struct Case {
        const char* overrides;
        const char* mention;
    } cases[] = {
        {R"({"TestTurret": {"ammo": 3}})", "no such component"},
        {R"({"TestPartner": {"tail": "Mark"}})", "unknown field"},
        {R"({"Nothing": {}})", "unknown component type"},
        {R"({"TestPartner": {"tip": "Nowhere"}})", "Nowhere"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.Path() / "scenes/bad.json")
            << R"({"scene": "B", "objects": [{"name": "X", "instance": "templates/shell.json", "overrides": )" << c.overrides
            << "}]}";
        // bad.json is rewritten under the same name for each case, so a new library makes sure
        // that nothing kept from the last text is reused.
        ContentLibrary fresh(dir.Path());
        try {
            fresh.LoadScene("scenes/bad.json");
            // ADD_FAILURE goes on with the next case, where FAIL would leave the test.
            ADD_FAILURE() << c.overrides << " was accepted";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
            // The faulty text stands in the scene, so the scene file has to be named even though
            // the component comes from the template.
            EXPECT_NE(std::string(e.what()).find("scenes/bad.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
