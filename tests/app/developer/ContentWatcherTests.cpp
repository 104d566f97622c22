// The content folder's watch: what an editor's save looks like (a write, or a new file renamed
// over the old), in any folder under the root (new ones too), each file once; scratch files
// and backups beside them are left out.
#include "app/developer/ContentWatcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "support/ExpectLog.h"

namespace {

namespace fs = std::filesystem;

class ContentWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.Path() / "content";
        fs::create_directories(root / "scenes");
        std::ofstream(root / "scenes/game.json") << "{}";
        watcher = std::make_unique<app::ContentWatcher>(root);
        ASSERT_TRUE(watcher->Watching());
        EXPECT_TRUE(watcher->Poll().empty()) << "nothing changed yet";
    }
    engine::ScopedDataDirectory folder;
    fs::path root;
    std::unique_ptr<app::ContentWatcher> watcher;
};

TEST_F(ContentWatcherTest, AWrittenFileAndAFileRenamedIntoPlaceAreEachToldOnce) {
    {
        std::ofstream out(root / "scenes/game.json");
        out << "{\"scene\": \"Game\"";
        out.flush();
        out << "}";
    }
    std::ofstream(root / "scenes/.game.json.swp") << "scratch";
    std::ofstream(root / "scenes/game.json~") << "backup";
    EXPECT_EQ(watcher->Poll(), (std::set<std::string>{"scenes/game.json"}));
    EXPECT_TRUE(watcher->Poll().empty()) << "told once";

    std::ofstream(root / "scenes/loading.json.new") << "{}";
    fs::rename(root / "scenes/loading.json.new", root / "scenes/loading.json");
    // The new file's closing write is told too; the reload leaves what it does not read.
    EXPECT_EQ(watcher->Poll(), (std::set<std::string>{"scenes/loading.json", "scenes/loading.json.new"}));
}

TEST_F(ContentWatcherTest, FoldersMadeAfterTheStartAreWatchedTooWithWhatTheyHeld) {
    // Made together, the inner one before the outer one's watch could begin.
    fs::create_directories(root / "templates/props");
    EXPECT_TRUE(watcher->Poll().empty());
    std::ofstream(root / "templates/props/crate.json") << "{}";
    EXPECT_EQ(watcher->Poll(), (std::set<std::string>{"templates/props/crate.json"}));
    fs::remove(root / "templates/props/crate.json");
    EXPECT_EQ(watcher->Poll(), (std::set<std::string>{"templates/props/crate.json"})) << "a removed file is a change";

    // A folder moved in whole, with a file in a folder of its own.
    const fs::path outside = folder.Path() / "outside";
    fs::create_directories(outside / "clips/new");
    std::ofstream(outside / "clips/new/run.json") << "{}";
    fs::rename(outside / "clips", root / "clips");
    EXPECT_EQ(watcher->Poll(), (std::set<std::string>{"clips/new/run.json"}));
    std::ofstream(root / "clips/new/run.json") << "{ }";
    EXPECT_EQ(watcher->Poll(), (std::set<std::string>{"clips/new/run.json"}));
}

TEST(ContentWatcherFolder, AFolderThatIsNotThereIsNotWatchedAndSaysSo) {
    testsupport::ExpectLogLine warned(engine::LogLevel::Warning, "is not a folder; nothing reloads", 1);
    app::ContentWatcher watcher("/nonexistent/content");
    EXPECT_FALSE(watcher.Watching());
    EXPECT_TRUE(watcher.Poll().empty());
}

}  // namespace
