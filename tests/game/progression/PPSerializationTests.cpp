/*
 * Exercises the storage of progress records against a temporary data directory and a recording
 * remote store, both set up by the shared fixture. Records go in through Save and come back
 * through Load, but many tests also look past that pair: they parse the stored file or the pushed
 * text themselves and list the saves folder, so a mistake shared by Save and Load would still
 * show. Covered are plain round trips, damaged files, refused keys, a failing or absent remote
 * store, and records that would not load back.
 */
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgressionFixture.h"
#include "engine/core/Log.h"
#include "engine/storage/SafeFile.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::SafeFile;
using game::EWeapon;
using game::PPSerialization;
using progressiontest::ProgressionTest;
using progressiontest::SampleRecord;
using progressiontest::SaveData;

namespace {

using PPSerializationTest = ProgressionTest;

TEST_F(PPSerializationTest, ARecordLoadsBackFieldForFieldLocallyAndFromTheRemoteCopy) {
    const SaveData saved = SampleRecord();
    // The third argument asks for a remote copy as well as the local file; the push count and the
    // remote parse at the end depend on it.
    PPSerialization::Save("dataSaveName", saved, true);

    const SaveData loaded = PPSerialization::Load("dataSaveName", SaveData{});
    EXPECT_EQ(loaded.currentLevel, 17);
    EXPECT_EQ(loaded.currentWeapon, EWeapon::SniperRifle_2);
    EXPECT_EQ(loaded.coins, -40);
    // 0.3 has no exact binary form, so this holds only if the stored text carries enough digits to
    // give the same float again.
    EXPECT_EQ(loaded.nextWeaponProgress, 0.3f) << "the float comes back bit for bit";
    // The sample owns rifles 3, 1, 2, 1. A load that sorted them would give 1, 1, 2, 3, and one
    // that went through a set would give three entries.
    EXPECT_EQ(loaded.unlockedWeapons, saved.unlockedWeapons) << "order and repeats kept";
    EXPECT_EQ(loaded, saved);

    // An ASSERT, because the next line dereferences the latest push and needs one to exist.
    ASSERT_EQ(remote->CountFor("dataSaveName"), 1u);
    EXPECT_EQ(nlohmann::json::parse(*remote->Latest("dataSaveName")).get<SaveData>(), saved);
}

TEST_F(PPSerializationTest, NothingStoredGivesTheDefaultAndAnOptionalDefaultOfNothing) {
    SaveData fallback;
    fallback.coins = 5;
    EXPECT_EQ(PPSerialization::Load("dataSaveName", fallback), fallback);
    // The type of the default decides the type Load returns. With an optional, a missing record
    // can be told apart from a stored one that happens to equal the defaults.
    EXPECT_EQ(PPSerialization::Load<std::optional<SaveData>>("dataSaveName", std::nullopt), std::nullopt);

    PPSerialization::Save("dataSaveName", SampleRecord(), false);
    EXPECT_EQ(PPSerialization::Load<std::optional<SaveData>>("dataSaveName", std::nullopt), SampleRecord());
    EXPECT_EQ(remote->Pushes().size(), 0u) << "toCloud false keeps the record local";
}

TEST_F(PPSerializationTest, ASaveReplacesTheRecordAndKeysAreIndependent) {
    SaveData first = SampleRecord();
    PPSerialization::Save("dataSaveName", first, true);
    SaveData second = first;
    // The second record differs in a value and is also shorter, three rifles against four, so both
    // a merge with the old record and a leftover tail of it would be noticed.
    second.coins = 99;
    second.unlockedWeapons.pop_back();
    PPSerialization::Save("dataSaveName", second, true);
    PPSerialization::Save("slot-2", first, true);

    EXPECT_EQ(PPSerialization::Load("dataSaveName", SaveData{}), second);
    EXPECT_EQ(PPSerialization::Load("slot-2", SaveData{}), first);
    // Two of the three saves used this key; the one under slot-2 must not be counted here.
    EXPECT_EQ(remote->CountFor("dataSaveName"), 2u);
    EXPECT_EQ(SavesStartingWith("").size(), 2u) << "one file per key, no leftovers";
}

// Stored texts that are not a progress record. Each must be kept aside, never overwritten.
struct Damage {
    // Shown in failure output through SCOPED_TRACE, as the cases share one loop.
    const char* what;
    // A std::string rather than a C string: the binary case starts with a zero byte, which would
    // end a C string at once, and so it is built with an explicit length of 11.
    std::string bytes;
};

const std::vector<Damage>& Damages() {
    // The cases run from text that is not JSON, through JSON of the wrong shape, to objects with
    // one bad or absent field. Some numbers are chosen because a careless conversion would accept
    // them: 1.5 would be cut to level 1, 4294967296 is 2 to the 32nd and would wrap to 0 in 32
    // bits, and 1e300 is far above the largest float, about 3.4e38.
    static const std::vector<Damage> damages = {
        {"bad JSON", R"({"currentLevel": 3, "coins")"},
        {"empty file", ""},
        {"binary junk", std::string("\x00\xff\xfe garbage", 11)},
        {"a list, not an object", "[1,2,3]"},
        {"a number", "42"},
        {"missing field", R"({"currentLevel":1,"currentWeapon":1,"coins":0,"nextWeaponProgress":0})"},
        {"coins as text", R"({"currentLevel":1,"currentWeapon":1,"coins":"7","nextWeaponProgress":0,"unlockedWeapons":[1]})"},
        {"level as float", R"({"currentLevel":1.5,"currentWeapon":1,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":[1]})"},
        {"level out of range",
         R"({"currentLevel":4294967296,"currentWeapon":1,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":[1]})"},
        {"progress as text", R"({"currentLevel":1,"currentWeapon":1,"coins":0,"nextWeaponProgress":"x","unlockedWeapons":[1]})"},
        {"progress beyond float",
         R"({"currentLevel":1,"currentWeapon":1,"coins":0,"nextWeaponProgress":1e300,"unlockedWeapons":[1]})"},
        {"current rifle None", R"({"currentLevel":1,"currentWeapon":0,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":[1]})"},
        {"current rifle unknown",
         R"({"currentLevel":1,"currentWeapon":9,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":[1]})"},
        {"current rifle by name",
         R"({"currentLevel":1,"currentWeapon":"SniperRifle_1","coins":0,"nextWeaponProgress":0,"unlockedWeapons":[1]})"},
        {"unknown owned rifle",
         R"({"currentLevel":1,"currentWeapon":1,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":[1,4]})"},
        {"negative owned rifle",
         R"({"currentLevel":1,"currentWeapon":1,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":[-1]})"},
        {"no owned rifle", R"({"currentLevel":1,"currentWeapon":1,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":[]})"},
        {"owned rifles not a list",
         R"({"currentLevel":1,"currentWeapon":1,"coins":0,"nextWeaponProgress":0,"unlockedWeapons":1})"},
    };
    return damages;
}

TEST_F(PPSerializationTest, AnUnreadableRecordIsKeptAsideWithAWarningAndTheDefaultComesBack) {
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.what);
        // Start each round with an empty folder; a file set aside in the previous round would
        // otherwise be counted below and break the check for exactly one.
        std::filesystem::remove_all(data.Path() / "saves");
        std::filesystem::create_directories(data.Path() / "saves");
        SafeFile::WriteAtomically(RecordFile(), damage.bytes);

        // Created anew for each case, so the warnings found below come from this Load and not from
        // an earlier one.
        LogCapture log;
        EXPECT_EQ(PPSerialization::Load<std::optional<SaveData>>("dataSaveName", std::nullopt), std::nullopt);

        // Searched by prefix, so the test does not depend on what follows ".unreadable" in the
        // name.
        const auto aside = SavesStartingWith("dataSaveName.json.unreadable");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(SafeFile::Read(aside[0]), damage.bytes) << "every byte kept";
        EXPECT_FALSE(std::filesystem::exists(RecordFile()));
        // The warning has to give both paths: where the record was and where its bytes are now.
        EXPECT_TRUE(log.Contains(LogLevel::Warning, RecordFile().string()));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, aside[0].string()));

        PPSerialization::Save("dataSaveName", SampleRecord(), true);
        EXPECT_EQ(Stored(), SampleRecord());
        EXPECT_EQ(SafeFile::Read(aside[0]), damage.bytes) << "the next write leaves the set-aside copy alone";
    }
}

TEST_F(PPSerializationTest, ASaveOverAnUnreadableRecordSetsItAsideFirst) {
    std::filesystem::create_directories(data.Path() / "saves");
    // No Load comes before the Save here, so Save itself has to inspect what it is about to
    // replace.
    SafeFile::WriteAtomically(RecordFile(), "{ not json");
    LogCapture log;
    PPSerialization::Save("dataSaveName", SampleRecord(), true);

    const auto aside = SavesStartingWith("dataSaveName.json.unreadable");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(SafeFile::Read(aside[0]), std::string("{ not json"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(Stored(), SampleRecord());
}

TEST_F(PPSerializationTest, UnsafeKeysAreRefusedAndWriteNothing) {
    // With records stored as the key plus ".json" inside the saves folder, "../dataSaveName" would
    // land beside that folder instead of in it. Other entries hold a slash, a dot or a space, and
    // the last is too long at 65 characters.
    const std::vector<std::string> unsafe = {"", "../dataSaveName", "saves/x", "a.b", "..", "/etc/passwd", "a b",
                                             std::string(65, 'k')};
    for (const std::string& key : unsafe) {
        EXPECT_FALSE(PPSerialization::IsSafeKey(key)) << key;
        EXPECT_THROW(PPSerialization::Save(key, SampleRecord(), true), std::invalid_argument) << key;
        EXPECT_THROW(PPSerialization::Load(key, SaveData{}), std::invalid_argument) << key;
    }
    // Not even the saves folder may exist, so the key has to be checked before any directory or
    // file is made.
    EXPECT_TRUE(std::filesystem::is_empty(data.Path()));
    EXPECT_TRUE(remote->Pushes().empty());
    EXPECT_TRUE(PPSerialization::IsSafeKey("dataSaveName"));
}

TEST_F(PPSerializationTest, AFailingRemoteStoreDoesNotStopTheLocalWrite) {
    remote->SetFailing(true);
    LogCapture log;
    EXPECT_NO_THROW(PPSerialization::Save("dataSaveName", SampleRecord(), true));
    EXPECT_EQ(Stored(), SampleRecord());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "remote store"));
}

TEST_F(PPSerializationTest, ARecordThatWouldNotLoadBackIsNotWritten) {
    struct Case {
        const char* what;
        void (*spoil)(SaveData&);
    };
    // JSON has no NaN and the JSON library writes null in its place, which would not read back as
    // a number. The other three break rules that Load also enforces in the damage cases above.
    const Case cases[] = {
        {"NaN progress", [](SaveData& d) { d.nextWeaponProgress = std::numeric_limits<float>::quiet_NaN(); }},
        {"no owned rifle", [](SaveData& d) { d.unlockedWeapons.clear(); }},
        {"current rifle None", [](SaveData& d) { d.currentWeapon = EWeapon::None; }},
        {"unknown owned rifle", [](SaveData& d) { d.unlockedWeapons.push_back(static_cast<EWeapon>(7)); }},
    };
    // Gives each bad save something to lose: a good file and one remote push.
    PPSerialization::Save("dataSaveName", SampleRecord(), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData bad = SampleRecord();
        c.spoil(bad);
        LogCapture log;
        PPSerialization::Save("dataSaveName", bad, true);
        EXPECT_EQ(Stored(), SampleRecord()) << "the good record stays";
        // Still the single push of the good record; a refused record must not replace the remote
        // copy either.
        EXPECT_EQ(remote->CountFor("dataSaveName"), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
}

TEST_F(PPSerializationTest, WithoutAnInstalledStoreRecordsGoToTheOutbox) {
    // Takes out the recorder that SetUp installed.
    PPSerialization::SetRemoteStore(nullptr);
    PPSerialization::Save("dataSaveName", SampleRecord(), true);
    const std::optional<std::string> copy = SafeFile::Read(data.Path() / "outbox" / "dataSaveName.json");
    ASSERT_TRUE(copy.has_value());
    // Compares text, not decoded records, so the outbox copy has to match the local file byte for
    // byte.
    EXPECT_EQ(copy, SafeFile::Read(RecordFile()));
    SaveData later = SampleRecord();
    later.coins = 1;
    // The local file now holds 1 coin while the outbox keeps the earlier copy with -40.
    PPSerialization::Save("dataSaveName", later, false);
    EXPECT_EQ(SafeFile::Read(data.Path() / "outbox" / "dataSaveName.json"), copy) << "a local-only save is not pushed";
}

}  // namespace
