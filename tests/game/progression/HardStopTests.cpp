// Hard stops: a child process writes saved progress and key-value changes as fast as it can and
// is killed with SIGKILL at random moments, again and again. After every kill both files must
// load, hold a record the child really wrote, and never go back to an older one.
#include <sys/types.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "game/progression/PPSerialization.h"
#include "game/progression/SaveManager.h"

namespace {

using game::EWeapon;
using game::PPSerialization;
using SaveData = game::SaveManager::SaveData;

/// The record the child writes as its n-th: every field follows from n, so a record made of
/// two writes, or of none, is recognised.
SaveData RecordNumber(int n) {
    SaveData d;
    d.currentLevel = n;
    d.currentWeapon = static_cast<EWeapon>(1 + n % 3);
    d.coins = 3 * n + 1;
    d.nextWeaponProgress = static_cast<float>(n % 100) / 100.0f;
    for (int i = 0; i <= n % 5; ++i) d.unlockedWeapons.push_back(static_cast<EWeapon>(1 + (n + i) % 3));
    return d;
}

/// What the files hold after a stop.
struct Found {
    std::optional<SaveData> save;  // nothing: no record was stored, or it did not load
    int counter = 0;               // the key-value store's "counter" (0: none yet)
    int check = 0;                 // its "check"
    int warnings = 0;              // lines logged while reading: a reader setting a file aside
    int strayFiles = 0;            // files beside the two that are not temporary writes
    int temporaryFiles = 0;        // ".tmp-" files a killed write left behind
};

std::filesystem::path PrefsFile(const std::filesystem::path& data) { return data / engine::KeyValueStore::DefaultFileName; }

Found Read(const std::filesystem::path& data) {
    Found found;
    engine::LogCapture log;
    found.save = PPSerialization::Load<std::optional<SaveData>>("dataSaveName", std::nullopt);
    const engine::KeyValueStore store(PrefsFile(data));
    found.counter = store.GetInt("counter", 0);
    found.check = store.GetInt("check", 0);
    found.warnings = static_cast<int>(log.Entries().size());
    for (const std::filesystem::path& folder : {data, data / PPSerialization::FolderName}) {
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "saves" || name == "prefs.json" || name == "dataSaveName.json") continue;
            if (name.find(".tmp-") != std::string::npos) {
                ++found.temporaryFiles;
            } else {
                ++found.strayFiles;
            }
        }
    }
    return found;
}

/// The child: carries on from what the files hold, writing record n+1, n+2... in a tight
/// loop, each as a save followed by two key-value changes. Never returns.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& data) {
    engine::Log::SetSink([](const engine::LogEntry&) {});
    const Found start = Read(data);
    int n = std::max(start.save ? start.save->currentLevel : 0, start.counter);
    engine::KeyValueStore store(PrefsFile(data));
    // A stop between the save and the key-value changes: finish that round first.
    store.SetInt("counter", n);
    store.SetInt("check", -n);
    for (;;) {
        ++n;
        PPSerialization::Save("dataSaveName", RecordNumber(n), false);
        store.SetInt("counter", n);
        store.SetInt("check", -n);
    }
}

int KillCount() {
    const char* configured = std::getenv("LONGSHOT_HARD_STOP_KILLS");
    const int count = configured != nullptr ? std::atoi(configured) : 0;
    return count > 0 ? count : 200;
}

TEST(HardStop, EveryKillLeavesTheOldOrTheNewRecordInBothFiles) {
    engine::ScopedDataDirectory data;
    std::filesystem::create_directories(data.Path() / PPSerialization::FolderName);
    const int kills = KillCount();
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Kills land anywhere from the child's start to a few rounds of flushed writes in. How long
    // a round takes depends on the disk, so the window widens while kills find no progress and
    // narrows again once they do.
    int windowMicroseconds = 25000;
    SCOPED_TRACE("seed " + std::to_string(seed));

    int lastSaved = 0;
    int lastCounter = 0;
    int unreadable = 0;
    int mixed = 0;
    int wentBack = 0;
    int temporaryFiles = 0;  // the most seen after one kill
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) WriteUntilKilled(data.Path());
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, windowMicroseconds)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself, status " << status;

        const Found found = Read(data.Path());
        const bool saveReadable = found.save.has_value() || lastSaved == 0;
        const int saved = found.save ? found.save->currentLevel : 0;
        if (!saveReadable || found.warnings != 0 || found.strayFiles != 0) ++unreadable;
        // Whole records only, and across the two files the order the child wrote in: the save
        // of n, then "counter" n, then "check" -n.
        const bool whole = (!found.save || *found.save == RecordNumber(saved)) &&
                           (found.check == -found.counter || found.check == -(found.counter - 1)) &&
                           (saved == found.counter || saved == found.counter + 1);
        if (!whole) ++mixed;
        if (saved < lastSaved || found.counter < lastCounter) ++wentBack;
        EXPECT_TRUE(saveReadable && whole && found.warnings == 0 && found.strayFiles == 0)
            << "after kill " << kill << ": save " << saved << (found.save ? "" : " (none)") << ", counter "
            << found.counter << ", check " << found.check << ", " << found.warnings << " warnings, "
            << found.strayFiles << " stray files";
        windowMicroseconds = saved > lastSaved ? std::max(25000, windowMicroseconds / 2)
                                               : std::min(250'000, windowMicroseconds * 2);
        lastSaved = std::max(lastSaved, saved);
        lastCounter = std::max(lastCounter, found.counter);
        temporaryFiles = std::max(temporaryFiles, found.temporaryFiles);
    }
    std::cout << "[ hard stops ] " << kills << " kills, last record " << lastSaved << ", " << unreadable
              << " unreadable, " << mixed << " mixed, " << wentBack << " older than before, at most " << temporaryFiles
              << " temporary files left at once by killed writes\n";
    EXPECT_EQ(unreadable, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(wentBack, 0);

    // The temporary files of killed writes go with the next write of their file.
    PPSerialization::Save("dataSaveName", RecordNumber(lastSaved + 1), false);
    engine::KeyValueStore(PrefsFile(data.Path())).SetInt("counter", lastSaved + 1);
    EXPECT_EQ(Read(data.Path()).temporaryFiles, 0);
    EXPECT_GT(lastSaved, 0) << "the writer never got to write before it was killed";
}

}  // namespace
