/*
 * Checks that the key-value store keeps typed values exactly, saves each change as it is made, and
 * goes on in memory when its file cannot be parsed, read or written. Most tests change one store
 * and open a second on the same path, comparing the two or the raw bytes of the file. Failures are
 * brought about for real, with broken content, permissions, a file size limit or a regular file in
 * a directory's place, while a LogCapture counts what is reported. The fixture gives each test its
 * own directory; the default store is shared by the process, so the test that uses it calls
 * ResetDefault first.
 */
#include "engine/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/storage/StorageTestSupport.h"

namespace engine {
namespace {

using test::EntriesOf;
using test::ReadPlainFile;
using test::WritePlainFile;

/// Every key with its type and exact value, e.g. "a=int:3 b=float:0x1p-1 c=string:x".
/// A getter that returns the same thing for two different defaults has a value of its type.
std::string Describe(const KeyValueStore& store) {
    std::ostringstream out;
    // Hexadecimal floats show the exact value, so two that would round to the same decimal text
    // still compare as different.
    out << std::hexfloat;
    for (const std::string& key : store.Keys()) {
        out << key << '=';
        // The order of these questions matters. An int also reads as a float, 7 as 7.0f, so asking
        // for a float first would label it wrongly. A float such as 0.25 does not read as an int:
        // GetInt gives back the two defaults, 0 and 1, which differ, and the next question is
        // asked.
        if (store.GetString(key, "a") == store.GetString(key, "b")) {
            out << "string:" << store.GetString(key);
        } else if (store.GetInt(key, 0) == store.GetInt(key, 1)) {
            out << "int:" << store.GetInt(key);
        } else if (store.GetFloat(key, 0.0f) == store.GetFloat(key, 1.0f)) {
            out << "float:" << store.GetFloat(key);
        } else {
            out << "?";
        }
        // Follows the last key as well, so an expected text ends in a space, as in
        // "gamesPlayed=int:3 ".
        out << ' ';
    }
    return out.str();
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    // Must be declared before _file, whose initialiser uses its path.
    ScopedDataDirectory _directory;
    std::filesystem::path _file = _directory.Path() / "prefs.json";
};

TEST_F(KeyValueStoreTest, EveryTypeSurvivesAReopenExactly) {
    const std::vector<int> ints = {0, -1, 42, INT_MIN, INT_MAX};
    // Chosen for what a decimal text can lose: the sign of zero, the last digits of 0.1f, and the
    // largest and smallest magnitudes.
    const std::vector<float> floats = {0.0f, -0.0f, 0.1f, -3.5e-20f, 1.0f, FLT_MAX, -FLT_MAX,
                                       std::numeric_limits<float>::denorm_min()};
    // The length 10 counts the nul in the middle (3 + 1 + 6); without it the string would end at
    // "nul".
    const std::vector<std::string> strings = {"", "plain", "quote \" backslash \\ newline \n tab \t",
                                              "caf\xc3\xa9 \xe2\x9c\x93", std::string("nul\0inside", 10)};
    {
        // The block closes this store before the file is opened again.
        KeyValueStore store(_file);
        for (std::size_t i = 0; i < ints.size(); ++i) store.SetInt("i" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < floats.size(); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < strings.size(); ++i) store.SetString("s" + std::to_string(i), strings[i]);
    }
    const KeyValueStore reopened(_file);
    // The default 7 is not among the stored values, so a lost key cannot pass for a kept one. The
    // same goes for 7.0f and "?" below.
    for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(reopened.GetInt("i" + std::to_string(i), 7), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) {
        const float value = reopened.GetFloat("f" + std::to_string(i), 7.0f);
        EXPECT_EQ(value, floats[i]) << i;
        // 0.0f == -0.0f is true, so the sign is compared on its own.
        EXPECT_EQ(std::signbit(value), std::signbit(floats[i])) << i;
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(reopened.GetString("s" + std::to_string(i), "?"), strings[i]) << i;
    }
    // 5 ints, 8 floats and 5 strings make 18 keys: none lost, none added.
    EXPECT_EQ(reopened.Keys().size(), ints.size() + floats.size() + strings.size());
}

TEST_F(KeyValueStoreTest, EveryChangeIsOnTheDiskAtOnce) {
    KeyValueStore store(_file);
    // The steps build on one another and must run in this order: "volume" is a float before it
    // becomes a string, and the second delete of "gamesPlayed" finds nothing left to delete.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"set int", [&] { store.SetInt("gamesPlayed", 1); }},
        {"set float", [&] { store.SetFloat("volume", 0.25f); }},
        {"set string", [&] { store.SetString("name", "longshot"); }},
        {"overwrite int", [&] { store.SetInt("gamesPlayed", 2); }},
        {"change a key's type", [&] { store.SetString("volume", "loud"); }},
        {"delete a key", [&] { store.DeleteKey("gamesPlayed"); }},
        {"delete a missing key", [&] { store.DeleteKey("gamesPlayed"); }},
        {"delete all", [&] { store.DeleteAll(); }},
        {"set after delete all", [&] { store.SetInt("gamesPlayed", 3); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        // The second store is opened while the first is still open, so a store that saved only on
        // closing would fail here.
        EXPECT_EQ(Describe(KeyValueStore(_file)), Describe(store)) << "after " << name;
    }
    // Just the key set after DeleteAll is left.
    EXPECT_EQ(Describe(store), "gamesPlayed=int:3 ");
}

TEST_F(KeyValueStoreTest, ReadingConvertsOnlyWithoutLoss) {
    KeyValueStore store(_file);
    store.SetInt("int", 7);
    store.SetFloat("float", 2.5f);
    store.SetString("string", "12");
    // A row gives what each getter returns for one key. An int widens to a float, but 2.5f is not
    // cut down to 2, and the string "12" is not parsed as a number; in those cases the caller's
    // default comes back.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults used below: -1, -1.0f and "default".
    const Case cases[] = {
        {"int", 7, 7.0f, "default"},
        {"float", -1, 2.5f, "default"},
        {"string", -1, -1.0f, "12"},
        {"missing", -1, -1.0f, "default"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat) << c.key;
        EXPECT_EQ(store.GetString(c.key, "default"), c.asString) << c.key;
        EXPECT_EQ(store.HasKey(c.key), std::string(c.key) != "missing");
    }
    EXPECT_EQ(store.GetInt("missing"), 0);
    EXPECT_EQ(store.GetFloat("missing"), 0.0f);
    EXPECT_EQ(store.GetString("missing"), "");
}

TEST_F(KeyValueStoreTest, ValuesTheFileCannotHoldAreRefusedAndChangeNothing) {
    KeyValueStore store(_file);
    store.SetFloat("f", 1.5f);
    store.SetString("s", "ok");
    // The bytes before the refused changes, to show afterwards that the file was not touched.
    const std::string onDisk = ReadPlainFile(_file);
    // JSON has no way to write NaN or an infinity.
    EXPECT_THROW(store.SetFloat("f", std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
    EXPECT_THROW(store.SetFloat("f", -std::numeric_limits<float>::infinity()), std::invalid_argument);
    // The bytes 0xff and 0xfe never occur in valid UTF-8.
    EXPECT_THROW(store.SetString("s", "bad \xff\xfe utf-8"), std::invalid_argument);
    // A refusal must come before the value in memory is replaced, so the old ones are still read.
    EXPECT_EQ(store.GetFloat("f"), 1.5f);
    EXPECT_EQ(store.GetString("s"), "ok");
    EXPECT_EQ(ReadPlainFile(_file), onDisk);
}

TEST_F(KeyValueStoreTest, AMissingFileIsAnEmptyStoreAndOpeningWritesNothing) {
    const KeyValueStore store(_file);
    EXPECT_TRUE(store.Keys().empty());
    // Only a change creates the file; opening a store and listing its keys does not.
    EXPECT_TRUE(EntriesOf(_directory.Path()).empty());
}

TEST_F(KeyValueStoreTest, AnUnreadableFileIsSetAsideIntactAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // One bad value condemns the whole file: with "b" a boolean, the good "a" is not taken over
    // either. 4294967296 is 2^32, too large for a 32-bit int, and 1e300 is far above FLT_MAX,
    // about 3.4e38. The binary case gives its length because its first byte is a nul.
    const Case cases[] = {
        {"not JSON", "{\"gamesPlayed\": 3,"},
        {"empty", ""},
        {"binary", std::string("\x00\x01\xff{", 4)},
        {"not an object", "[1, 2, 3]"},
        {"a boolean value", "{\"a\": 1, \"b\": true}"},
        {"a null value", "{\"a\": null}"},
        {"a nested value", "{\"a\": {\"b\": 1}}"},
        {"an integer out of range", "{\"a\": 4294967296}"},
        {"a float out of range", "{\"a\": 1e300}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory of its own for each case, so copies set aside earlier do not add to the
        // count.
        ScopedDataDirectory directory;
        const std::filesystem::path file = directory.Path() / "prefs.json";
        WritePlainFile(file, c.bytes);

        LogCapture log;
        KeyValueStore store(file);
        EXPECT_TRUE(store.Keys().empty());
        const std::set<std::string> entries = EntriesOf(directory.Path());
        // Fatal on failure, since the next line dereferences the first entry. The single entry is
        // the renamed file; prefs.json itself is gone.
        ASSERT_EQ(entries.size(), 1u);
        const std::filesystem::path aside = directory.Path() / *entries.begin();
        EXPECT_NE(aside, file);
        EXPECT_EQ(ReadPlainFile(aside), c.bytes);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, aside.string()));

        store.SetInt("gamesPlayed", 1);
        EXPECT_EQ(KeyValueStore(file).GetInt("gamesPlayed"), 1);
        EXPECT_EQ(ReadPlainFile(aside), c.bytes) << "writing again leaves the set-aside copy alone";
        // The new prefs.json and the copy set aside.
        EXPECT_EQ(EntriesOf(directory.Path()).size(), 2u);
    }
}

TEST_F(KeyValueStoreTest, AFailedWriteIsLoggedKeepsTheOldFileAndIsRetried) {
    KeyValueStore store(_file);
    store.SetString("small", "kept");
    const std::string before = ReadPlainFile(_file);
    {
        LogCapture log;
        // Leaves room for the small file and 16 bytes more, so the 4096 bytes of "big" cannot fit
        // and the write breaks off. The limit ends with the block, which lets the later write
        // succeed.
        test::ScopedFileSizeLimit limit(before.size() + 16);
        EXPECT_NO_THROW(store.SetString("big", std::string(4096, 'x')));
        EXPECT_TRUE(log.Contains(LogLevel::Error, _file.string()));
    }
    EXPECT_EQ(ReadPlainFile(_file), before);
    // The broken write leaves no temporary file beside the old one.
    EXPECT_EQ(EntriesOf(_directory.Path()), std::set<std::string>{"prefs.json"});
    EXPECT_EQ(store.GetString("big"), std::string(4096, 'x')) << "the change lives on in memory";

    // A save holds the whole store, not just the changed key, so this small change also brings
    // "big" to the disk.
    store.SetInt("next", 1);
    const KeyValueStore reopened(_file);
    EXPECT_EQ(reopened.GetString("big"), std::string(4096, 'x')) << "the next write carries the lost change";
    EXPECT_EQ(reopened.GetString("small"), "kept");
}

// Every change fails to be written below a file; it is said once, not once a change.
TEST_F(KeyValueStoreTest, AStoreBelowARegularFileReportsItsFailedWritesOnce) {
    WritePlainFile(_directory.Path() / "plain", "x");
    const std::filesystem::path file = _directory.Path() / "plain" / "prefs.json";
    LogCapture log;
    // Opening is no error here: the store begins empty, as for a missing file, and the trouble
    // starts with the first change.
    KeyValueStore store(file);
    EXPECT_TRUE(store.Keys().empty());
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    EXPECT_EQ(store.GetInt("b"), 2);
    EXPECT_EQ(ReadPlainFile(_directory.Path() / "plain"), "x");
}

TEST_F(KeyValueStoreTest, TheDefaultStoreLivesInTheDataDirectoryItCreates) {
    const std::filesystem::path data = _directory.Path() / "missing" / "longshot";
    DataDirectory::SetOverride(data);
    // A default store opened earlier would still belong to another directory; after the reset the
    // next Default opens one below the override.
    KeyValueStore::ResetDefault();

    KeyValueStore& store = KeyValueStore::Default();
    // Repeated calls give the same object, so callers share one state.
    EXPECT_EQ(&store, &KeyValueStore::Default());
    EXPECT_EQ(store.FilePath(), data / "prefs.json");
    store.SetInt("gamesPlayedSaveName", 4);
    EXPECT_EQ(KeyValueStore(data / "prefs.json").GetInt("gamesPlayedSaveName"), 4);

    // The reference taken above must not be used after this, since the store it names has been
    // dropped.
    KeyValueStore::ResetDefault();
    EXPECT_EQ(KeyValueStore::Default().GetInt("gamesPlayedSaveName"), 4) << "reopened from the file";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A file that exists but cannot be read is not ours to judge: it is left exactly as it is, the
// store runs in memory, one warning says why, and nothing is ever written over it.
TEST_F(KeyValueStoreTest, AFileThatCannotBeReadIsLeftAsItIsAndTheStoreRunsInMemory) {
    const std::string stored = "{\n  \"gamesPlayedSaveName\": 9\n}\n";
    struct Case {
        const char* what;
        bool directory;  // a directory in the file's place, else a file without permissions
        const char* reason;
    };
    // The reasons are the system's own error texts for the two ways of failing.
    const Case cases[] = {{"no permission", false, "Permission denied"}, {"a directory in its place", true, "Is a directory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedDataDirectory directory;
        const std::filesystem::path file = directory.Path() / "prefs.json";
        if (c.directory) {
            std::filesystem::create_directory(file);
            WritePlainFile(file / "inside", stored);
        } else {
            WritePlainFile(file, stored);
        }
        {
            // The directory keeps its owner permissions, so that case fails because of what it is,
            // not because access is denied.
            test::ScopedNoAccess locked(file, c.directory ? std::filesystem::perms::owner_all : std::filesystem::perms::none);
            LogCapture log;
            KeyValueStore store(file);
            EXPECT_TRUE(store.Keys().empty());
            EXPECT_FALSE(store.CanSave());
            EXPECT_NE(store.SaveProblem().find(file.string()), std::string::npos) << store.SaveProblem();
            EXPECT_NE(store.SaveProblem().find(c.reason), std::string::npos) << store.SaveProblem();

            // Four changes, none of which can be saved; the log must still hold only the one
            // warning from opening.
            store.SetInt("gamesPlayedSaveName", 1);
            store.SetString("name", "x");
            store.DeleteKey("name");
            store.SetInt("gamesPlayedSaveName", 2);
            EXPECT_EQ(store.GetInt("gamesPlayedSaveName"), 2) << "the run goes on with the value in memory";
            EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "said once, not on every change";
            EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));
            EXPECT_EQ(log.Count(LogLevel::Error), 0);
        }
        // The lock ended with the block above, so the content can be read again for the
        // comparison.
        EXPECT_EQ(EntriesOf(directory.Path()), std::set<std::string>{"prefs.json"}) << "nothing set aside or added";
        if (c.directory) {
            EXPECT_EQ(ReadPlainFile(file / "inside"), stored);
        } else {
            EXPECT_EQ(ReadPlainFile(file), stored) << "every byte as it was";
        }
    }
}

TEST_F(KeyValueStoreTest, AReadOnlyStoreReadsTheFileAndWritesNothing) {
    WritePlainFile(_file, "{\"a\": 3}");
    LogCapture log;
    // Asked for as read-only, so a change that stays in memory is expected here and nothing is
    // logged, unlike a store that fails to save.
    KeyValueStore store(_file, KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(store.GetInt("a"), 3);
    store.SetInt("a", 4);
    EXPECT_EQ(store.GetInt("a"), 4);
    EXPECT_FALSE(store.CanSave());
    EXPECT_EQ(ReadPlainFile(_file), "{\"a\": 3}");
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace engine
