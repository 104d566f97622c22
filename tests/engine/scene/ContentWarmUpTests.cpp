/*
 * Checks that reading a scene's templates ahead of time changes when files are read but not what a
 * load returns. The tests set up a content folder, run a warm-up on one library, join it, and then
 * compare that library's scene, cache or error text with those of a cold library over the same
 * files. Scenes are compared as text, so one string comparison covers names, activity, component
 * counts and nesting. The last two tests leave the warm-up out and load templates from several
 * threads at once, both when the templates are sound and when they include each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/core/Template.h"
#include "engine/core/Threads.h"
#include "engine/scene/ContentLibrary.h"
#include "engine/scene/ContentWarmUp.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "TestComponents.h"

using engine::ContentError;
using engine::ContentLibrary;
using engine::ContentWarmUp;
using engine::SceneObject;
using engine::Template;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(LONGSHOT_TEST_SOURCE_DIR) / "engine/scene/content";

/// Names, activity and component counts of a hierarchy, one line per object.
void Describe(const SceneObject& object, const std::string& indent, std::string& out) {
    // Depth shows as two spaces per level, so a child moved to another parent changes the text
    // even when its name stays the same.
    out += indent + object.Name() + (object.ActiveSelf() ? "" : " (inactive)") + " components " +
           std::to_string(object.Components().size()) + "\n";
    for (const auto& child : object.Children()) Describe(*child, indent + "  ", out);
}

std::string Describe(const engine::PreparedScene& scene) {
    std::string out = scene.name + "\n";
    for (const auto& root : scene.roots) Describe(*root, "", out);
    // Left-out paths are part of the text, so two scenes match only if they also skipped the same
    // objects in the same order.
    for (const auto& left : scene.leftOut) out += "left out: " + left + "\n";
    return out;
}

/// A content folder of its own: a scene whose shared part instances a template that instances
/// two more, and whose level instances one of its own; files can be broken on purpose.
class WarmUpContent {
public:
    WarmUpContent() {
        // The folders must exist before the first Write, because an ofstream does not create
        // missing directories.
        std::filesystem::create_directories(_dir.Path() / "templates");
        std::filesystem::create_directories(_dir.Path() / "scenes");
        Write("templates/screens.json",
              R"({"template":{"name":"Screens","children":[{"name":"Hud","instance":"templates/hud.json"},)"
              R"({"name":"Menu","instance":"templates/menu.json","active":false}]}})");
        Write("templates/hud.json", R"({"template":{"name":"Hud","children":[{"name":"Bar"}]}})");
        Write("templates/menu.json", R"({"template":{"name":"Menu","children":[{"name":"Play"},{"name":"Quit"}]}})");
        Write("templates/enemy.json", R"({"template":{"name":"Enemy","children":[{"name":"Head"}]}})");
        Write("scenes/game.json",
              R"({"scene":"Game","objects":[{"name":"Screens","instance":"templates/screens.json"},)"
              R"({"name":"Levels","children":[{"name":"Level 1","children":[{"name":"Enemy","instance":"templates/enemy.json"}]}]}]})");
    }

    // Replaces the whole file if it already exists, which is how a test swaps in a broken version.
    // The stream is a temporary, so the text is flushed and closed before Write returns.
    void Write(const std::string& path, const std::string& text) { std::ofstream(_dir.Path() / path) << text; }
    const std::filesystem::path& Path() const { return _dir.Path(); }

private:
    engine::ScopedDataDirectory _dir;
};

// Names the object by its path from the root, whatever the outline holds. The warm-up and the
// loads compared with it must be given the same rule, or they would read different templates.
const ContentLibrary::LeaveOut kLeaveLevels = [](const engine::SceneOutline&) {
    return std::vector<std::string>{"Levels/Level 1"};
};

// Gives the message of a ContentError, or an empty string when the load succeeds. Any other
// exception passes through and fails the test.
std::string LoadError(ContentLibrary& library, const std::string& path) {
    try {
        (void)library.LoadScene(path);
    } catch (const ContentError& error) {
        return error.what();
    }
    return "";
}

class ContentWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override { scenetest::RegisterTestTypes(); }
    // The thread switch outlives a test, so it is put back here even when a test that turned it
    // off stops early.
    void TearDown() override { engine::Threads::SetEnabled(true); }
};

TEST_F(ContentWarmUpTest, WarmedLibraryBuildsWhatAColdOneBuildsFromTheTemplatesItRead) {
    ContentLibrary cold(kFixtures);
    const engine::PreparedScene coldScene = cold.LoadScene("scenes/fixture.json");

    auto warm = std::make_shared<ContentLibrary>(kFixtures);
    ContentWarmUp warmUp(warm, "scenes/fixture.json");
    ASSERT_TRUE(warmUp.Started());
    // The cache is looked at only after the join; before it, the set of paths would depend on
    // timing.
    warmUp.Join();
    // No load has been asked of this library yet, so whatever is cached came from the warm-up.
    EXPECT_EQ(warm->CachedPaths(std::type_index(typeid(Template))), std::vector<std::string>{"templates/shell.json"});
    const std::shared_ptr<Template> read = warm->Load<Template>("templates/shell.json");
    const engine::PreparedScene warmScene = warm->LoadScene("scenes/fixture.json");

    EXPECT_EQ(Describe(warmScene), Describe(coldScene));
    for (const auto type : {std::type_index(typeid(Template)), std::type_index(typeid(scenetest::TestTuning))}) {
        EXPECT_EQ(warm->CachedPaths(type), cold.CachedPaths(type));
    }
    // The scene holds the very template the warm-up read, not a second reading of it.
    auto* turret = warmScene.roots[0]->GetComponent<scenetest::TestTurret>();
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->projectile, read);
}

TEST_F(ContentWarmUpTest, ReadsOnlyWhatTheLoadLeavingOutTheSameObjectsReads) {
    WarmUpContent files;
    auto warm = std::make_shared<ContentLibrary>(files.Path());
    ContentWarmUp(warm, "scenes/game.json", kLeaveLevels, 3).Join();
    // The menu is expected although its instance is marked inactive: inactive objects are still
    // built, and only left-out ones are skipped.
    const std::vector<std::string> shared{"templates/hud.json", "templates/menu.json", "templates/screens.json"};
    EXPECT_EQ(warm->CachedPaths(std::type_index(typeid(Template))), shared) << "the level's enemy is not read";

    ContentLibrary cold(files.Path());
    const engine::PreparedScene coldScene = cold.LoadScene("scenes/game.json", {}, kLeaveLevels);
    const engine::PreparedScene warmScene = warm->LoadScene("scenes/game.json", {}, kLeaveLevels);
    EXPECT_EQ(Describe(warmScene), Describe(coldScene));
    EXPECT_EQ(warm->CachedPaths(std::type_index(typeid(Template))), shared);
    // Without the levels left out, the next load reads the enemy as a cold library would.
    EXPECT_EQ(Describe(warm->LoadScene("scenes/game.json")), Describe(cold.LoadScene("scenes/game.json")));
}

TEST_F(ContentWarmUpTest, FilesItCannotReadAreLeftToTheLoadWhichReportsThemAsWithoutIt) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;  // nullptr: removed
    };
    const Case cases[] = {
        {"a missing template", "templates/hud.json", nullptr},
        {"a template that is not JSON", "templates/menu.json", "{\"template\": "},
        {"a template that includes itself", "templates/hud.json",
         R"({"template":{"name":"Hud","children":[{"name":"Again","instance":"templates/hud.json"}]}})"},
        {"a scene that is not JSON", "scenes/game.json", "{\"scene\": \"Game\", \"objects\": [ "},
        {"a missing scene", "scenes/game.json", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so one case's damage does not carry into the next.
        WarmUpContent files;
        if (c.text == nullptr) {
            std::filesystem::remove(files.Path() / c.file);
        } else {
            files.Write(c.file, c.text);
        }
        ContentLibrary cold(files.Path());
        const std::string coldError = LoadError(cold, "scenes/game.json");
        // Without this, two loads that both succeeded would compare equal as empty strings and the
        // case would prove nothing.
        ASSERT_FALSE(coldError.empty());

        auto warm = std::make_shared<ContentLibrary>(files.Path());
        ContentWarmUp(warm, "scenes/game.json", {}, 2).Join();  // throws nothing
        EXPECT_EQ(LoadError(*warm, "scenes/game.json"), coldError);
    }
}

TEST_F(ContentWarmUpTest, WithoutThreadsNothingIsReadAhead) {
    WarmUpContent files;
    // Must come before the warm-up is constructed, since Started is already false straight
    // afterwards.
    engine::Threads::SetEnabled(false);
    auto library = std::make_shared<ContentLibrary>(files.Path());
    ContentWarmUp warmUp(library, "scenes/game.json");
    EXPECT_FALSE(warmUp.Started());
    warmUp.Join();
    EXPECT_TRUE(library->CachedPaths(std::type_index(typeid(Template))).empty());
    ContentLibrary cold(files.Path());
    EXPECT_EQ(Describe(library->LoadScene("scenes/game.json")), Describe(cold.LoadScene("scenes/game.json")));
}

TEST_F(ContentWarmUpTest, ThreadsLoadingOneTemplateAtOnceAllGetTheSameOne) {
    WarmUpContent files;
    for (int round = 0; round < 20; ++round) {
        // A new library each round starts with an empty cache, so the threads race for the first
        // read twenty times rather than once.
        ContentLibrary library(files.Path());
        // Sized before the threads start, so each writes its own element and the vector never
        // reallocates under them.
        std::vector<std::shared_ptr<Template>> got(4);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < got.size(); ++t) {
            // The index is captured by value because the loop changes it while the threads run.
            threads.emplace_back([&, t] { got[t] = library.Load<Template>("templates/screens.json"); });
        }
        for (auto& thread : threads) thread.join();
        for (const auto& one : got) EXPECT_EQ(one, got[0]);
        EXPECT_EQ(library.Load<Template>("templates/hud.json")->Root().Name(), "Hud");
    }
}

TEST_F(ContentWarmUpTest, TemplatesIncludingEachOtherLoadedFromBothEndsAtOnceAreRefusedNotStuck) {
    WarmUpContent files;
    // Hud now includes menu and menu includes hud, so each thread below enters the same loop from
    // the opposite end. If each waited for the template the other was reading, the joins would
    // never return.
    files.Write("templates/hud.json", R"({"template":{"name":"Hud","children":[{"name":"Menu","instance":"templates/menu.json"}]}})");
    files.Write("templates/menu.json", R"({"template":{"name":"Menu","children":[{"name":"Hud","instance":"templates/hud.json"}]}})");
    for (int round = 0; round < 20; ++round) {
        ContentLibrary library(files.Path());
        std::string errors[2];
        const char* paths[2] = {"templates/hud.json", "templates/menu.json"};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                // Caught inside the thread, since an exception leaving a std::thread's function
                // ends the whole program.
                try {
                    (void)library.Load<Template>(paths[t]);
                } catch (const ContentError& error) {
                    errors[t] = error.what();
                }
            });
        }
        for (auto& thread : threads) thread.join();
        // Both loads must be refused: one that succeeded would leave its string empty, and the
        // search would fail.
        for (const std::string& error : errors) EXPECT_NE(error.find("includes itself"), std::string::npos) << error;
        // A refused template must not stay cached, or a later load could be handed half of a loop.
        EXPECT_TRUE(library.CachedPaths(std::type_index(typeid(Template))).empty());
    }
}

}  // namespace
