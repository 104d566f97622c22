/*
 * Tests two stores that take pushed key and value pairs: one keeps them as files in an outbox
 * folder, the other records them in memory for use in tests. A push to the outbox goes from the
 * key check to a file named after the key, which a later push replaces. Without an explicit
 * folder, the outbox sits in whatever data directory is current at the time of the call. The
 * recording store keeps every push in order and can be told to fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/OutboxRemoteStore.h"
#include "engine/platform/RecordingRemoteStore.h"
#include "engine/storage/SafeFile.h"
#include "engine/storage/ScopedDataDirectory.h"

using engine::OutboxRemoteStore;
using engine::RecordingRemoteStore;
using engine::SafeFile;
using engine::ScopedDataDirectory;

namespace {

// Returns paths relative to the root and skips directories, so tests can count exactly what was
// stored and see where.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root));
    }
    return files;
}

TEST(OutboxRemoteStore, KeepsOnlyTheLatestCopyOfEachKeyInTheDataDirectoryOutbox) {
    ScopedDataDirectory data;
    OutboxRemoteStore outbox;
    outbox.Push("dataSaveName", R"({"coins":1})");
    outbox.Push("other", R"({"x":true})");
    outbox.Push("dataSaveName", R"({"coins":2})");

    EXPECT_EQ(outbox.Folder(), data.Path() / "outbox");
    EXPECT_EQ(SafeFile::Read(data.Path() / "outbox" / "dataSaveName.json"), std::string(R"({"coins":2})"));
    EXPECT_EQ(outbox.Latest("other"), std::string(R"({"x":true})"));
    // A key without a stored copy gives an empty optional, not an error.
    EXPECT_EQ(outbox.Latest("never"), std::nullopt);
    // Atomic replacement leaves no temporary files behind.
    EXPECT_EQ(FilesUnder(data.Path()).size(), 2u);
}

TEST(OutboxRemoteStore, FollowsAChangedDataDirectory) {
    ScopedDataDirectory outer;
    OutboxRemoteStore outbox;
    {
        ScopedDataDirectory inner;
        // The outbox was built while the outer directory was current, yet the file lands in the
        // inner one: the folder is worked out on each call, not in the constructor.
        outbox.Push("k", "1");
        EXPECT_EQ(SafeFile::Read(inner.Path() / "outbox" / "k.json"), std::string("1"));
    }
    EXPECT_EQ(outbox.Latest("k"), std::nullopt) << "the outer directory never received the push";
}

TEST(OutboxRemoteStore, AnExplicitFolderIsMadeOnTheFirstPush) {
    ScopedDataDirectory data;
    OutboxRemoteStore outbox(data.Path() / "a" / "b");
    // Neither a nor b exists yet, so the push has to create both levels.
    outbox.Push("k", "v");
    EXPECT_EQ(SafeFile::Read(data.Path() / "a" / "b" / "k.json"), std::string("v"));
}

TEST(OutboxRemoteStore, RefusesKeysThatAreNotSafeFileNames) {
    struct Case {
        std::string key;
        bool safe;
    };
    const std::vector<Case> cases = {
        {"dataSaveName", true}, {"a-b_C9", true},      {std::string(64, 'k'), true}, {"", false},
        {"..", false},          {"../escape", false},  {"a/b", false},               {"a\\b", false},
        {"a.json", false},      {"with space", false}, {"/abs", false},              {std::string(65, 'k'), false},
        {"n\xc3\xa4me", false}, {std::string("a\0b", 3), false},
    };
    ScopedDataDirectory data;
    OutboxRemoteStore outbox;
    // The length limit lies between the cases of 64 and 65 characters. The key with a zero byte is
    // built with its length of 3, because a plain literal would stop at "a", which is a valid key.
    for (const Case& c : cases) {
        EXPECT_EQ(OutboxRemoteStore::IsSafeKey(c.key), c.safe) << "key '" << c.key << "'";
        if (c.safe) {
            outbox.Push(c.key, "x");
        } else {
            EXPECT_THROW(outbox.Push(c.key, "x"), std::invalid_argument) << "key '" << c.key << "'";
        }
    }
    // Only the three safe keys were stored, each inside the outbox.
    const auto files = FilesUnder(data.Path());
    // Paths are relative to the data directory, so a file stored beside or below the outbox would
    // show another parent.
    for (const auto& file : files) EXPECT_EQ(file.parent_path(), "outbox") << file;
    EXPECT_EQ(files.size(), 3u);
}

TEST(OutboxRemoteStore, AFolderThatCannotBeMadeIsAnError) {
    ScopedDataDirectory data;
    // A regular file in place of a parent folder stops the directory from being made, even for
    // root.
    SafeFile::WriteAtomically(data.Path() / "blocker", "a file where the folder should be");
    OutboxRemoteStore outbox(data.Path() / "blocker" / "outbox");
    EXPECT_THROW(outbox.Push("k", "v"), std::runtime_error);
}

TEST(RecordingRemoteStore, RecordsPushesInOrderAndCanFail) {
    RecordingRemoteStore store;
    store.Push("a", "1");
    store.Push("b", "2");
    store.Push("a", "3");
    ASSERT_EQ(store.Pushes().size(), 3u);
    EXPECT_EQ(store.Pushes()[1].key, "b");
    EXPECT_EQ(store.CountFor("a"), 2u);
    EXPECT_EQ(store.Latest("a"), std::string("3"));
    EXPECT_EQ(store.Latest("c"), std::nullopt);

    store.SetFailing(true);
    // The error comes before anything is stored, so the count stays at three.
    EXPECT_THROW(store.Push("a", "4"), std::runtime_error);
    EXPECT_EQ(store.Pushes().size(), 3u) << "a failed push records nothing";
    store.SetFailing(false);
    store.Clear();
    EXPECT_TRUE(store.Pushes().empty());
}

}  // namespace
