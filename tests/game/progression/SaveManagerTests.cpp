/*
 * Drives the save manager in a small world and compares three views of progress: the live record,
 * the file on disk and the number of remote pushes. A manager takes in the stored record when it
 * comes to life, and each accepted change then updates the live record and writes it out whole at
 * once. If the stored record exists but cannot be read, or the data directory is unusable, changes
 * stay in memory. Order therefore matters in these tests: files, permissions and directories are
 * prepared before the manager is created.
 */
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ProgressionFixture.h"
#include "engine/platform/JsonLinesAnalyticsClient.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/storage/StorageTestSupport.h"
#include "game/progression/ProgressionTypes.h"

using engine::LogCapture;
using engine::LogLevel;
using engine::SafeFile;
using game::EWeapon;
using game::PPSerialization;
using game::SaveManager;
using progressiontest::ProgressionTest;
using progressiontest::SampleRecord;
using progressiontest::SaveData;

namespace {

using SaveManagerTest = ProgressionTest;

// Tells whether its object was brought to life.
class CreatedProbe : public engine::Component {
    LONGSHOT_COMPONENT(CreatedProbe)

public:
    // Changed only by OnCreate, so it stays false if the creation step passes the object by.
    bool created = false;

protected:
    void OnCreate() override { created = true; }
};

TEST_F(SaveManagerTest, FirstLaunchGivesAFreshRecordAndStoresNothingUntilTheFirstChange) {
    SaveManager& manager = CreateSaveManager();
    // Adding the component to an awake scene is enough to make it current; no frame has to pass
    // first.
    EXPECT_EQ(SaveManager::Current(), &manager);
    const SaveData& d = manager.GetSaveData();
    EXPECT_EQ(d.currentLevel, 0);
    EXPECT_EQ(d.currentWeapon, EWeapon::SniperRifle_1);
    EXPECT_EQ(d.coins, 0);
    EXPECT_EQ(d.nextWeaponProgress, 0.0f);
    EXPECT_EQ(d.unlockedWeapons, std::vector<EWeapon>{EWeapon::SniperRifle_1});

    // Idle frames must not cause a write, so a player who changes nothing leaves no file behind.
    world.StepFrames(5, 0.02f);
    EXPECT_FALSE(std::filesystem::exists(RecordFile()));
    EXPECT_EQ(Pushes(), 0u);

    // Adding nothing leaves the values as they are but still counts as a change, so the file must
    // now hold exactly the fresh record.
    manager.AddCoins(0);
    EXPECT_EQ(Stored(), manager.GetSaveData()) << "the first change stores the whole fresh record";
    EXPECT_EQ(Pushes(), 1u);
}

TEST_F(SaveManagerTest, EveryChangeWritesTheWholeRecordExactlyOnce) {
    struct Step {
        const char* what;
        // Applies the step to the manager; expect makes the same change by hand to a separate
        // copy, so the two can be compared after each step.
        std::function<void(SaveManager&)> change;
        std::function<void(SaveData&)> expect;
    };
    // The steps build on one another, so their order matters. The coins go 25, 25, 20, and the
    // later steps rely on the rifle unlocked before them. Level 100000 is stored as given, without
    // being limited to the levels that exist.
    const std::vector<Step> steps = {
        {"SetCurrentLevel", [](SaveManager& m) { m.SetCurrentLevel(4); }, [](SaveData& d) { d.currentLevel = 4; }},
        {"SetCurrentLevel beyond any level", [](SaveManager& m) { m.SetCurrentLevel(100000); },
         [](SaveData& d) { d.currentLevel = 100000; }},
        {"AddCoins", [](SaveManager& m) { m.AddCoins(25); }, [](SaveData& d) { d.coins = 25; }},
        {"AddCoins(0)", [](SaveManager& m) { m.AddCoins(0); }, [](SaveData&) {}},
        {"AddCoins negative", [](SaveManager& m) { m.AddCoins(-5); }, [](SaveData& d) { d.coins = 20; }},
        {"SetWeaponProgress", [](SaveManager& m) { m.SetWeaponProgress(0.625f); },
         [](SaveData& d) { d.nextWeaponProgress = 0.625f; }},
        {"UnlockWeapon", [](SaveManager& m) { m.UnlockWeapon(EWeapon::SniperRifle_2); },
         [](SaveData& d) {
             // Unlocking does two things: it appends the rifle to the owned list and makes it the
             // current one.
             d.unlockedWeapons.push_back(EWeapon::SniperRifle_2);
             d.currentWeapon = EWeapon::SniperRifle_2;
         }},
        {"ChangeWeapon", [](SaveManager& m) { m.ChangeWeapon(EWeapon::SniperRifle_1); },
         [](SaveData& d) { d.currentWeapon = EWeapon::SniperRifle_1; }},
        {"UnlockWeapon of an owned rifle appends again", [](SaveManager& m) { m.UnlockWeapon(EWeapon::SniperRifle_2); },
         [](SaveData& d) {
             // The list is not kept free of repeats: the second unlock adds another entry, and it
             // also switches back from the rifle chosen in the step before.
             d.unlockedWeapons.push_back(EWeapon::SniperRifle_2);
             d.currentWeapon = EWeapon::SniperRifle_2;
         }},
    };
    SaveManager& manager = CreateSaveManager();
    // A copy, not a reference; a reference to the live record would make the comparison below test
    // the record against itself.
    SaveData expected = manager.GetSaveData();
    std::size_t pushes = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(manager);
        step.expect(expected);
        EXPECT_EQ(manager.GetSaveData(), expected);
        EXPECT_EQ(Stored(), expected) << "written at once";
        // Pushes stand in for writes. The counter goes up before the comparison, so the first step
        // expects 1 and the ninth 9; both a skipped and a doubled write would show.
        EXPECT_EQ(Pushes(), ++pushes) << "exactly one write per change";
    }
    EXPECT_EQ(manager.GetSaveData().unlockedWeapons,
              (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2, EWeapon::SniperRifle_2}));
}

TEST_F(SaveManagerTest, ValuesTheRecordCannotHoldAreRefusedWithoutAWrite) {
    SaveManager& manager = CreateSaveManager();
    // Copied before the calls, so a value changed just before an exception was thrown would be
    // noticed.
    const SaveData before = manager.GetSaveData();
    EXPECT_THROW(manager.UnlockWeapon(EWeapon::None), std::invalid_argument);
    EXPECT_THROW(manager.ChangeWeapon(static_cast<EWeapon>(9)), std::invalid_argument);
    // JSON cannot express infinity, so a record holding it could not be read back as a number.
    EXPECT_THROW(manager.SetWeaponProgress(std::numeric_limits<float>::infinity()), std::invalid_argument);
    EXPECT_EQ(manager.GetSaveData(), before);
    // A refused value must not even cause the unchanged record to be written again.
    EXPECT_EQ(Pushes(), 0u);
}

TEST_F(SaveManagerTest, CoinsSaturateInsteadOfOverflowing) {
    SaveManager& manager = CreateSaveManager();
    manager.AddCoins(std::numeric_limits<int>::max());
    // One more than the largest int would be signed overflow, which is undefined in C++; the
    // balance is expected to stay at the maximum instead.
    manager.AddCoins(1);
    EXPECT_EQ(manager.GetSaveData().coins, std::numeric_limits<int>::max());
    // The second addition changes no value but still writes, just as adding zero coins does.
    EXPECT_EQ(Pushes(), 2u);
}

TEST_F(SaveManagerTest, AStoredRecordBecomesTheLiveRecord) {
    // Stored before the manager is created, since that is when it is read. Passing false keeps
    // this save out of the push count, which can then show that loading pushes nothing.
    PPSerialization::Save("dataSaveName", SampleRecord(), false);
    SaveManager& manager = CreateSaveManager();
    EXPECT_EQ(manager.GetSaveData(), SampleRecord());
    EXPECT_EQ(Pushes(), 0u) << "loading writes nothing";
}

TEST_F(SaveManagerTest, ANewerSaveManagerBecomesCurrentAndReadsTheSameProgress) {
    SaveManager& first = CreateSaveManager("First");
    first.SetCurrentLevel(3);
    first.UnlockWeapon(EWeapon::SniperRifle_3);
    first.AddCoins(12);

    // The second manager has a record of its own and learns of level 3, the third rifle and the 12
    // coins from what the first one stored.
    SaveManager& second = CreateSaveManager("Second");
    EXPECT_EQ(SaveManager::Current(), &second);
    EXPECT_EQ(second.GetSaveData(), first.GetSaveData());

    // Destruction is completed by the step that follows. The first manager is no longer the
    // current one, so its end must not clear the registration of the second.
    world.Destroy(first.Owner());
    world.Step(0.02f);
    EXPECT_EQ(SaveManager::Current(), &second) << "destroying an older one leaves the newer registered";
    world.Destroy(second.Owner());
    world.Step(0.02f);
    EXPECT_EQ(SaveManager::Current(), nullptr) << "nothing dangles";
}

TEST_F(SaveManagerTest, ItsObjectSurvivesUnloadingTheSceneItWasCreatedIn) {
    SaveManager& manager = CreateSaveManager();
    manager.AddCoins(3);
    world.UnloadScene(scene);
    // Compares addresses before the reference is used again: had the manager gone with its scene,
    // the lines below would touch a destroyed object.
    ASSERT_EQ(SaveManager::Current(), &manager);
    EXPECT_EQ(manager.Owner().GetScene(), &world.PersistentScene());
    EXPECT_EQ(manager.GetSaveData().coins, 3);
}

// Disabled until World::AwakeScene copes with a root leaving the scene during its creation
// step: its index loop then skips the next root, so "After" is never created.
TEST_F(SaveManagerTest, ALoadedSceneKeepsItsOtherObjectsWhenTheSaveManagerLeavesIt) {
    // Unlike the fixture's scene, this one is filled before it is awakened, so its objects are
    // brought to life by AwakeScene and not as they are added.
    engine::Scene& level = world.CreateScene("Loaded");
    level.CreateObject("Save").AddComponent<SaveManager>();
    CreatedProbe& after = level.CreateObject("After").AddComponent<CreatedProbe>();
    world.AwakeScene(level);
    ASSERT_NE(SaveManager::Current(), nullptr);
    EXPECT_EQ(SaveManager::Current()->Owner().GetScene(), &world.PersistentScene());
    ASSERT_EQ(level.RootObjects().size(), 1u);
    EXPECT_EQ(level.RootObjects()[0]->Name(), "After");
    EXPECT_TRUE(after.created) << "the root after the save manager's is still brought to life";
}

TEST_F(SaveManagerTest, ADamagedSaveIsKeptAsideAndAFreshRecordStartsWithoutLosingIt) {
    std::filesystem::create_directories(data.Path() / "saves");
    // The text still shows level 12, but the closing brace is missing, so it does not parse and
    // none of its values may be taken over.
    const std::string damaged = R"({"currentLevel":12,"currentWeapon":3,"coins":4)";  // cut short
    SafeFile::WriteAtomically(RecordFile(), damaged);

    LogCapture log;
    SaveManager& manager = CreateSaveManager();
    EXPECT_EQ(manager.GetSaveData().currentLevel, 0);
    EXPECT_EQ(manager.GetSaveData().unlockedWeapons, std::vector<EWeapon>{EWeapon::SniperRifle_1});
    const auto aside = SavesStartingWith("dataSaveName.json.unreadable");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(SafeFile::Read(aside[0]), damaged);
    // A single warning for the whole start, and it has to name the new file so the old progress
    // can be found.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, aside[0].string()));

    // Once the damaged file has been moved aside its place is free, so saving works as usual;
    // these writes must touch neither the set-aside copy nor make a second one.
    manager.SetCurrentLevel(1);
    manager.AddCoins(2);
    EXPECT_EQ(Stored(), manager.GetSaveData());
    EXPECT_EQ(SafeFile::Read(aside[0]), damaged) << "still recoverable after later writes";
    EXPECT_EQ(SavesStartingWith("dataSaveName.json.unreadable").size(), 1u);
}

TEST_F(SaveManagerTest, ASaveFromANewerBuildKeepsItsProgressAndItsFieldsThisBuildDoesNotKnow) {
    std::filesystem::create_directories(data.Path() / "saves");
    // Holds the five known fields with valid values plus two unknown ones, a plain number and a
    // nested object, so that both simple and structured extras are tried.
    SafeFile::WriteAtomically(RecordFile(), R"({"currentLevel": 12, "currentWeapon": 2, "coins": 340,
        "nextWeaponProgress": 0.5, "unlockedWeapons": [1, 2],
        "dailyBonusDay": 4, "settings": {"music": false, "sensitivity": [1, 2.5]}})");

    LogCapture log;
    SaveManager& manager = CreateSaveManager();
    EXPECT_EQ(manager.GetSaveData().currentLevel, 12);
    EXPECT_EQ(manager.GetSaveData().currentWeapon, EWeapon::SniperRifle_2);
    EXPECT_EQ(manager.GetSaveData().coins, 340);
    EXPECT_EQ(manager.GetSaveData().nextWeaponProgress, 0.5f);
    EXPECT_EQ(manager.GetSaveData().unlockedWeapons, (std::vector<EWeapon>{EWeapon::SniperRifle_1, EWeapon::SniperRifle_2}));
    EXPECT_TRUE(SavesStartingWith("dataSaveName.json.unreadable").empty()) << "nothing was set aside";
    EXPECT_TRUE(log.Entries().empty()) << "nothing to warn about";

    manager.SetCurrentLevel(13);
    // Parsed as plain JSON, because decoding into SaveData would drop the very fields being
    // checked.
    const nlohmann::json stored = nlohmann::json::parse(SafeFile::Read(RecordFile()).value_or(""));
    EXPECT_EQ(stored.at("currentLevel"), 13);
    // Only the level was changed, from 12 to 13; the other known fields have to keep their loaded
    // values.
    EXPECT_EQ(stored.at("coins"), 340);
    EXPECT_EQ(stored.at("dailyBonusDay"), 4) << "written back untouched";
    EXPECT_EQ(stored.at("settings"), nlohmann::json::parse(R"({"music": false, "sensitivity": [1, 2.5]})"));
    EXPECT_TRUE(SavesStartingWith("dataSaveName.json.unreadable").empty());
}

// Saved progress that exists but cannot be read is never written over: level 17 and 250
// coins must still be there after a run that started afresh and changed everything.
TEST_F(SaveManagerTest, StoredProgressThatCannotBeReadIsNeverOverwritten) {
    SaveData kept = SampleRecord();
    kept.coins = 250;
    struct Case {
        const char* what;
        // Both cases make the record exist without being readable as a file, unlike a damaged one,
        // whose bytes can be read and moved aside.
        bool directory;  // a directory in the record's place, else a file without permissions
        // The system's own error text, which the manager's message has to pass on.
        const char* reason;
    };
    const Case cases[] = {{"no permission", false, "Permission denied"}, {"a directory in its place", true, "Is a directory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round leaves its record, or its directory, behind; each case needs the
        // folder to itself.
        std::filesystem::remove_all(data.Path() / "saves");
        std::filesystem::create_directories(data.Path() / "saves");
        const std::string bytes = nlohmann::json(kept).dump(2);
        if (c.directory) {
            std::filesystem::create_directory(RecordFile());
            // The directory holds a file with the record's text, so the test can prove later that
            // nothing inside was touched.
            SafeFile::WriteAtomically(RecordFile() / "inside", bytes);
        } else {
            SafeFile::WriteAtomically(RecordFile(), bytes);
        }
        // Pushes add up over the rounds: the first case ends with one real save, so the second
        // starts at 1 and not at 0.
        const std::size_t pushesBefore = Pushes();
        {
            // Limited to this block, so the record becomes readable again while the first manager
            // is still alive. The directory keeps its owner's rights, since reading it as a file
            // fails whatever the permissions are.
            engine::test::ScopedNoAccess locked(RecordFile(), c.directory ? std::filesystem::perms::owner_all
                                                                            : std::filesystem::perms::none);
            LogCapture log;
            SaveManager& manager = CreateSaveManager();
            EXPECT_EQ(manager.GetSaveData().currentLevel, 0) << "the run starts on a fresh record";
            EXPECT_EQ(manager.GetSaveData().unlockedWeapons, std::vector<EWeapon>{EWeapon::SniperRifle_1});
            EXPECT_FALSE(manager.CanSaveProgress());
            // The rfind with position 0 is a starts-with test. The two lines after it require the
            // path and the system's reason to appear somewhere in the message.
            EXPECT_EQ(manager.SaveProblem().rfind("Progress cannot be saved: ", 0), 0u) << manager.SaveProblem();
            EXPECT_NE(manager.SaveProblem().find(RecordFile().string()), std::string::npos) << manager.SaveProblem();
            EXPECT_NE(manager.SaveProblem().find(c.reason), std::string::npos) << manager.SaveProblem();

            // Three different kinds of change, so each of these paths has to respect the block on
            // saving.
            manager.SetCurrentLevel(5);
            manager.AddCoins(3);
            manager.UnlockWeapon(EWeapon::SniperRifle_2);
            EXPECT_EQ(manager.GetSaveData().currentLevel, 5) << "the changes live on in memory";
            EXPECT_EQ(Pushes(), pushesBefore) << "nor is the remote copy replaced by the fresh record";
            EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "said once, not on every change";
            EXPECT_TRUE(log.Contains(LogLevel::Warning, RecordFile().string()));
            // Being unable to save is reported as the one warning at the start; changes that are
            // then kept in memory are not errors.
            EXPECT_EQ(log.Count(LogLevel::Error), 0);
        }
        // Readable again in the middle of the run: this run's fresh record still stays off it.
        CreateSaveManager("Other").Owner();
        // The listing includes directories, so the record itself counts as the one entry in both
        // cases. A second entry would mean that it had been copied or set aside.
        ASSERT_EQ(SavesStartingWith("dataSaveName").size(), 1u) << "nothing set aside or added";
        if (c.directory) {
            EXPECT_EQ(SafeFile::Read(RecordFile() / "inside"), bytes);
            std::filesystem::remove_all(RecordFile());
        } else {
            EXPECT_EQ(SafeFile::Read(RecordFile()), bytes) << "every byte as it was";
            // Current is now the manager called "Other", created after access came back, while the
            // first one still holds its own record at level 5.
            EXPECT_EQ(SaveManager::Current()->GetSaveData(), kept) << "a later save manager finds the progress";
            EXPECT_TRUE(SaveManager::Current()->CanSaveProgress());
            // The loaded 250 coins become 251, which shows that this save builds on the old
            // progress and not on the fresh record.
            SaveManager::Current()->AddCoins(1);
            EXPECT_EQ(Stored()->coins, 251) << "and saves again once it has read it";
        }
    }
}

TEST_F(SaveManagerTest, ARecordMadeReadableDuringTheRunIsNotOverwrittenByTheFreshOne) {
    std::filesystem::create_directories(data.Path() / "saves");
    const std::string bytes = nlohmann::json(SampleRecord()).dump(2);
    SafeFile::WriteAtomically(RecordFile(), bytes);
    // Declared outside the block, because the manager is created while access is denied but used
    // after it has returned.
    SaveManager* manager = nullptr;
    {
        // Covers only the creation of the manager, the moment at which the record is read.
        engine::test::ScopedNoAccess locked(RecordFile());
        LogCapture log;
        manager = &CreateSaveManager();
    }
    // The file could be written by now, yet the manager has to remember that it never read it:
    // saving here would replace level 17 with a nearly empty record at level 1.
    manager->SetCurrentLevel(1);
    EXPECT_EQ(SafeFile::Read(RecordFile()), bytes);
    EXPECT_FALSE(manager->CanSaveProgress());
}

TEST_F(SaveManagerTest, WithoutAWritableDataDirectoryTheGamePlaysOnWithOneWarning) {
    engine::test::WritePlainFile(data.Path() / "plain", "x");
    // A directory cannot be created below a regular file, so this path is unusable without any
    // change of permissions.
    const std::filesystem::path unusable = data.Path() / "plain" / "longshot";
    // The new path, the dropped check result and the reset default store belong together and come
    // before any service is used, so that each of them meets the unusable directory for itself.
    engine::DataDirectory::SetOverride(unusable);
    engine::DataDirectory::ForgetCheck();
    engine::KeyValueStore::ResetDefault();
    PPSerialization::SetRemoteStore(nullptr);  // the outbox, which follows the data directory

    LogCapture log;
    SaveManager& manager = CreateSaveManager();
    manager.SetCurrentLevel(3);
    manager.AddCoins(10);
    // The key-value store and the analytics client share the data directory with the save manager.
    // They are used here to show that the same problem is not reported once for each of them.
    engine::KeyValueStore::Default().SetInt("gamesPlayedSaveName", 1);
    engine::JsonLinesAnalyticsClient analytics;
    analytics.ReportEvent("level_start", {});
    analytics.Flush();

    // The game goes on with the values in memory although nothing can be stored.
    EXPECT_EQ(manager.GetSaveData().currentLevel, 3);
    EXPECT_EQ(manager.GetSaveData().coins, 10);
    EXPECT_FALSE(manager.CanSaveProgress());
    EXPECT_NE(manager.SaveProblem().find(unusable.string()), std::string::npos) << manager.SaveProblem();
    EXPECT_FALSE(engine::KeyValueStore::Default().CanSave());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "one warning for every service";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The plain file standing in the way must not have been replaced or written to.
    EXPECT_EQ(engine::test::ReadPlainFile(data.Path() / "plain"), "x");
    // Drops the default store that was used with the unusable directory, so it is not carried into
    // later tests.
    engine::KeyValueStore::ResetDefault();
}

TEST_F(SaveManagerTest, IsRegisteredForContent) {
    // Called twice on purpose: registering the same types again has to be accepted, and the
    // component must still be found by its name afterwards.
    game::RegisterProgressionTypes();
    game::RegisterProgressionTypes();
    EXPECT_NE(engine::ComponentRegistry::Find("SaveManager"), nullptr);
}

}  // namespace
