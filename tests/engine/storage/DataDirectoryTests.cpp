/*
 * Checks how the data directory is chosen, made and tested for writing, and how the default
 * key-value store behaves on top of it. Resolve gives the chosen path from the override, the
 * environment variables and the working directory; Path also creates it, and Writable gives
 * nothing when it cannot be used. All of these inputs belong to the process, as do the result of
 * the writing check and the default store. ScopedDataDirectory and ScopedEnvironment therefore put
 * the override and the variables back, and tests that look at the check call ForgetCheck first.
 */
#include "engine/storage/DataDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/storage/StorageTestSupport.h"

namespace engine {
namespace {

/// Sets or unsets environment variables for one test and puts them back afterwards.
class ScopedEnvironment {
public:
    // Copies each value, since the text getenv points to may change with a later setenv. A null
    // pointer is kept as nothing, so a variable that was unset is unset again rather than left
    // empty.
    ScopedEnvironment() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            _saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : _saved) Set(name, value);
    }
    // A copy would put the saved values back a second time when destroyed, over whatever had been
    // set in between.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            // The 1 lets setenv replace a value that is already there; setenv keeps its own copy,
            // so the string may go away afterwards.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    // String literals live as long as the program, which is why _saved can keep the bare pointers.
    static constexpr const char* kNames[] = {"LONGSHOT_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> _saved;
};

/// Replaces "{root}" in a case's text with the test's temporary root.
std::optional<std::string> Expand(const std::optional<std::string>& text, const std::filesystem::path& root) {
    // Nothing stays nothing, so an unset variable and an empty one remain two different cases.
    if (!text) return std::nullopt;
    std::string result = *text;
    const std::string marker = "{root}";
    // Only the first marker is replaced: with the root /tmp/r, "{root}/flag" becomes
    // "/tmp/r/flag". Text without the marker, such as "relative/xdg", comes back as it was.
    if (const auto at = result.find(marker); at != std::string::npos) result.replace(at, marker.size(), root.string());
    return result;
}

TEST(DataDirectory, ResolutionOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> flag, dataDirVariable, xdgDataHome, home;
        std::optional<std::string> expected;  // nothing: no directory can be chosen
    };
    // The expected answer for the relative variable: "relative-env" has to come out as this
    // directory followed by "/relative-env".
    const std::string cwd = std::filesystem::current_path().string();
    // In the columns after the name, {} means not set at all, while "" sets the variable to an
    // empty text.
    const Case cases[] = {
        {"the flag beats everything", "{root}/flag", "{root}/env", "{root}/xdg", "{root}/home", "{root}/flag"},
        {"the variable beats XDG", {}, "{root}/env", "{root}/xdg", "{root}/home", "{root}/env"},
        {"XDG beats HOME", {}, {}, "{root}/xdg", "{root}/home", "{root}/xdg/longshot"},
        {"HOME comes last", {}, {}, {}, "{root}/home", "{root}/home/.local/share/longshot"},
        {"empty variables count as unset", {}, "", "", "{root}/home", "{root}/home/.local/share/longshot"},
        {"a relative XDG is ignored", {}, {}, "relative/xdg", "{root}/home", "{root}/home/.local/share/longshot"},
        {"a relative variable is made absolute", {}, "relative-env", {}, "{root}/home", cwd + "/relative-env"},
        {"a trailing slash is dropped", "{root}/flag/", {}, {}, {}, "{root}/flag"},
        {"nothing set", {}, {}, {}, {}, {}},
    };
    ScopedDataDirectory root;  // restores the override when done
    ScopedEnvironment environment;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round sets or clears all four inputs, so no row sees what the row before it left
        // behind.
        if (const auto flag = Expand(c.flag, root.Path())) {
            DataDirectory::SetOverride(*flag);
        } else {
            DataDirectory::ClearOverride();
        }
        ScopedEnvironment::Set("LONGSHOT_DATA_DIR", Expand(c.dataDirVariable, root.Path()));
        ScopedEnvironment::Set("XDG_DATA_HOME", Expand(c.xdgDataHome, root.Path()));
        ScopedEnvironment::Set("HOME", Expand(c.home, root.Path()));
        if (const auto expected = Expand(c.expected, root.Path())) {
            // Paths compare element by element, and a trailing slash counts as an empty last
            // element. "{root}/flag/" would therefore not equal "{root}/flag" if the slash were
            // kept.
            EXPECT_EQ(DataDirectory::Resolve(), std::filesystem::path(*expected));
        } else {
            EXPECT_THROW(DataDirectory::Resolve(), std::runtime_error);
            EXPECT_THROW(DataDirectory::Path(), std::runtime_error);
        }
    }
}

// Asked again and again, the answer follows whatever it was chosen from: a relative variable
// read from another working directory names another directory, and the way back the first.
TEST(DataDirectory, AnAnswerAskedAgainFollowsTheWorkingDirectoryAndTheVariables) {
    ScopedDataDirectory root;
    ScopedEnvironment environment;
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(root.Path() / "a");
    std::filesystem::create_directories(root.Path() / "b");
    DataDirectory::ClearOverride();
    ScopedEnvironment::Set("LONGSHOT_DATA_DIR", std::string("saves"));
    std::filesystem::current_path(root.Path() / "a");
    const std::filesystem::path a = std::filesystem::current_path();  // as the system spells it
    EXPECT_EQ(DataDirectory::Resolve(), a / "saves");
    // Asked twice with nothing changed in between, the answer must stay the same.
    EXPECT_EQ(DataDirectory::Resolve(), a / "saves");
    // Only the working directory changes here, the variable still says "saves"; an answer
    // remembered by the variable's text alone would still lie below a.
    std::filesystem::current_path(root.Path() / "b");
    const std::filesystem::path b = std::filesystem::current_path();
    EXPECT_EQ(DataDirectory::Resolve(), b / "saves");
    ScopedEnvironment::Set("LONGSHOT_DATA_DIR", std::string("other"));
    EXPECT_EQ(DataDirectory::Resolve(), b / "other");
    // An override wins over the variable, which stays set to "other" meanwhile and counts again
    // once the override is cleared.
    DataDirectory::SetOverride(a / "flag");
    EXPECT_EQ(DataDirectory::Resolve(), a / "flag");
    DataDirectory::ClearOverride();
    std::filesystem::current_path(root.Path() / "a");
    EXPECT_EQ(DataDirectory::Resolve(), a / "other");
    // Leave the directory before root goes out of scope and removes it, or the process would stay
    // in a working directory that no longer exists.
    std::filesystem::current_path(before);
}

TEST(DataDirectory, PathCreatesTheMissingDirectoryAndItsParents) {
    ScopedDataDirectory root;
    const std::filesystem::path wanted = root.Path() / "a" / "b" / "longshot";
    DataDirectory::SetOverride(wanted);
    // If "a" were already there, the test would not show that parents are created too.
    ASSERT_FALSE(std::filesystem::exists(root.Path() / "a"));

    EXPECT_EQ(DataDirectory::Path(), wanted);
    EXPECT_TRUE(std::filesystem::is_directory(wanted));
    EXPECT_EQ(DataDirectory::Path(), wanted) << "an existing directory is fine";
}

TEST(DataDirectory, PathThatCannotBeADirectoryNamesItInTheError) {
    ScopedDataDirectory root;
    test::WritePlainFile(root.Path() / "file", "x");
    // Two ways to fail: the wanted path is itself a regular file, or a regular file stands where
    // its parent should be.
    for (const std::filesystem::path& wanted : {root.Path() / "file", root.Path() / "file" / "longshot"}) {
        DataDirectory::SetOverride(wanted);
        try {
            DataDirectory::Path();
            ADD_FAILURE() << "no error for " << wanted;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(wanted.string()), std::string::npos) << error.what();
        }
    }
    // The file in the way is neither replaced nor emptied by the failed attempts.
    EXPECT_EQ(test::ReadPlainFile(root.Path() / "file"), "x");
}

TEST(ScopedDataDirectory, GivesAFreshDirectoryAndRestoresTheOneBefore) {
    // A known override to find again at the end. The path is only stored: Path is not called while
    // it is in force, so nothing is created there.
    DataDirectory::SetOverride("/nonexistent/outer");
    std::filesystem::path outerPath;
    {
        ScopedDataDirectory outer;
        // Copied out, because outer is gone by the time its removal is checked.
        outerPath = outer.Path();
        EXPECT_TRUE(outer.Path().is_absolute());
        EXPECT_TRUE(std::filesystem::is_directory(outer.Path()));
        EXPECT_TRUE(test::EntriesOf(outer.Path()).empty());
        EXPECT_EQ(DataDirectory::Path(), outer.Path());
        // Leaves a mark in the outer directory's store: the inner one must not see it, and it must
        // be there again once inner has ended.
        KeyValueStore::Default().SetInt("where", 1);
        {
            ScopedDataDirectory inner;
            EXPECT_NE(inner.Path(), outer.Path());
            EXPECT_EQ(DataDirectory::Path(), inner.Path());
            EXPECT_FALSE(KeyValueStore::Default().HasKey("where")) << "the default store follows the directory";
        }
        EXPECT_EQ(DataDirectory::Path(), outer.Path());
        EXPECT_EQ(KeyValueStore::Default().GetInt("where"), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(outerPath)) << "removed with its content";
    EXPECT_EQ(DataDirectory::Override(), std::filesystem::path("/nonexistent/outer"));
    // This test set the first override by hand, outside any guard, so it clears it by hand before
    // other tests run.
    DataDirectory::ClearOverride();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A data directory the game cannot use is said once; the store the game uses carries on in
// memory instead of throwing, so the game stays playable.
TEST(DataDirectory, ADirectoryThatCannotBeMadeOrWrittenIsReportedOnceAndTheDefaultStoreRunsInMemory) {
    struct Case {
        const char* what;
        bool readOnly;  // an existing directory without write permission, else one below a file
        const char* reason;
    };
    const Case cases[] = {{"below a regular file", false, "cannot create the data directory"},
                          {"read-only", true, "cannot write in the data directory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedDataDirectory root;
        std::filesystem::path data;
        // Optional, because only the read-only case locks anything, and because the lock has to
        // end before the round does.
        std::optional<test::ScopedNoAccess> locked;
        if (c.readOnly) {
            data = root.Path() / "longshot";
            std::filesystem::create_directory(data);
            test::WritePlainFile(data / "prefs.json", "{\"gamesPlayedSaveName\": 6}");
            // Read and search permission stay, so prefs.json can still be opened and its 6 read;
            // what is taken away is creating files in the directory.
            locked.emplace(data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        } else {
            test::WritePlainFile(root.Path() / "plain", "x");
            // The parent is a regular file, so no directory can be created here.
            data = root.Path() / "plain" / "longshot";
        }
        DataDirectory::SetOverride(data);
        // Drop the result of an earlier check and the default store that is already open, so that
        // this round judges its own directory.
        DataDirectory::ForgetCheck();
        KeyValueStore::ResetDefault();

        // Starts before the first check, so the single warning cannot slip by uncaught.
        LogCapture log;
        EXPECT_EQ(DataDirectory::Writable(), std::nullopt);
        // Asked again on purpose: the count of one warning below covers both calls, the opening of
        // the default store and the two changes to it.
        EXPECT_EQ(DataDirectory::Writable(), std::nullopt);
        KeyValueStore* store = nullptr;
        ASSERT_NO_THROW(store = &KeyValueStore::Default());
        // Read-only, the file's 6 is found; below a regular file there is nothing to read and the
        // getter's own default 0 comes back.
        EXPECT_EQ(store->GetInt("gamesPlayedSaveName"), c.readOnly ? 6 : 0) << "what is there is still read";
        store->SetInt("gamesPlayedSaveName", 7);
        store->SetInt("gamesPlayedSaveName", 8);
        EXPECT_EQ(store->GetInt("gamesPlayedSaveName"), 8);
        EXPECT_FALSE(store->CanSave());
        EXPECT_NE(store->SaveProblem().find(c.reason), std::string::npos) << store->SaveProblem();

        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, data.string()));
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_NE(DataDirectory::Problem().find(data.string()), std::string::npos);
        // The store is let go while the directory is still locked, so it has no chance to write
        // there once the permissions are back.
        KeyValueStore::ResetDefault();
        locked.reset();
        if (c.readOnly) {
            // The value 8 was never saved, and the check for writing left no file of its own.
            EXPECT_EQ(test::EntriesOf(data), std::set<std::string>{"prefs.json"});
            EXPECT_EQ(test::ReadPlainFile(data / "prefs.json"), "{\"gamesPlayedSaveName\": 6}");
        } else {
            EXPECT_EQ(test::ReadPlainFile(root.Path() / "plain"), "x");
        }
    }
}

TEST(DataDirectory, AWritableDirectoryIsMadeCheckedAndLeftEmpty) {
    ScopedDataDirectory root;
    // Neither "a" nor "longshot" exists yet, so Writable has to create both before it can test
    // them.
    const std::filesystem::path data = root.Path() / "a" / "longshot";
    DataDirectory::SetOverride(data);
    DataDirectory::ForgetCheck();
    LogCapture log;
    EXPECT_EQ(DataDirectory::Writable(), data);
    EXPECT_TRUE(std::filesystem::is_empty(data)) << "the check leaves no file behind";
    EXPECT_EQ(DataDirectory::Problem(), "");
    // A directory that can be used is not worth a message at any level.
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace engine
