/*
 * Checks the write queue with its writer held back, so that what still waits and what is on the
 * disk can be looked at apart. The fixture turns the queue on and holds it; a test queues writes,
 * compares SafeFile::Read with the plain file, then calls Flush to have the bytes written and the
 * outcomes told. The queue is driven through static calls, so its on/off state is shared by the
 * whole process and has to be put back after a test. With the queue off, a write is expected to be
 * finished, outcome included, when its call returns.
 */
#include "engine/storage/AtomicWriteQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "engine/storage/SafeFile.h"
#include "engine/storage/ScopedDataDirectory.h"
#include "engine/storage/StorageTestSupport.h"

namespace engine {
namespace {

using test::EntriesOf;
using test::ReadPlainFile;

/// The queue on for one test, held so that what is queued stays queued until the test lets
/// it go; off again (everything written) when the test ends.
class AtomicWriteQueueTest : public ::testing::Test {
protected:
    AtomicWriteQueueTest() {
        AtomicWriteQueue::SetEnabled(true);
        AtomicWriteQueue::Hold(true);
    }
    // A destructor's body runs before the members are destroyed, so the queue is switched off
    // while _directory still stands.
    ~AtomicWriteQueueTest() override {
        AtomicWriteQueue::SetEnabled(false);
    }

    // Must stay above _file: members are initialised in the order of declaration, and _file is
    // built from this path.
    ScopedDataDirectory _directory;
    std::filesystem::path _file = _directory.Path() / "record.json";
};

TEST_F(AtomicWriteQueueTest, AQueuedWriteReadsAsWrittenAtOnceAndReachesTheDiskOnFlush) {
    ASSERT_TRUE(AtomicWriteQueue::Enabled());
    std::vector<std::string> outcomes;
    // An empty error text means success, so a good write records "first:" with nothing after the
    // colon.
    AtomicWriteQueue::Write(_file, "first", [&outcomes](const std::string& e) { outcomes.push_back("first:" + e); });
    EXPECT_FALSE(std::filesystem::exists(_file)) << "held: nothing on the disk yet";
    EXPECT_EQ(SafeFile::Read(_file), std::optional<std::string>("first")) << "a read sees what was asked";
    EXPECT_TRUE(outcomes.empty()) << "no outcome before it is known";
    AtomicWriteQueue::Flush();
    EXPECT_EQ(ReadPlainFile(_file), "first");
    EXPECT_EQ(outcomes, std::vector<std::string>{"first:"});
    EXPECT_EQ(AtomicWriteQueue::Pending(_file), std::nullopt);
    EXPECT_EQ(EntriesOf(_directory.Path()), std::set<std::string>{"record.json"}) << "no temporary file left";
}

TEST_F(AtomicWriteQueueTest, WritesOfOneFileThatWaitTogetherAreFoldedIntoTheNewest) {
    const std::filesystem::path other = _directory.Path() / "other.json";
    std::vector<std::string> outcomes;
    // The pointer is captured by value, so each outcome carries its own text. The inner
    // parentheses make ":" + e a std::string first, as two char pointers cannot be added; "one"
    // with no error gives "one:".
    for (const char* bytes : {"one", "two", "three"}) {
        AtomicWriteQueue::Write(_file, bytes, [&outcomes, bytes](const std::string& e) { outcomes.push_back(bytes + (":" + e)); });
    }
    // Another path is not folded in with the three above, and the outcome callback may be left
    // out.
    AtomicWriteQueue::Write(other, "beside");
    EXPECT_EQ(SafeFile::Read(_file), std::optional<std::string>("three"));
    EXPECT_EQ(SafeFile::Read(other), std::optional<std::string>("beside"));
    AtomicWriteQueue::Flush();
    EXPECT_EQ(ReadPlainFile(_file), "three");
    EXPECT_EQ(ReadPlainFile(other), "beside");
    EXPECT_EQ(outcomes, (std::vector<std::string>{"one:", "two:", "three:"})) << "every caller hears the one write";
}

TEST_F(AtomicWriteQueueTest, AFailureIsToldOnTheCallersThreadAtTheNextPollNotInTheCall) {
    // The parent folder is never made, which is what makes the write fail.
    const std::filesystem::path nowhere = _directory.Path() / "no-such-folder" / "record.json";
    std::string error;
    bool told = false;
    AtomicWriteQueue::Write(nowhere, "lost", [&](const std::string& e) {
        told = true;
        error = e;
    });
    EXPECT_FALSE(told);
    AtomicWriteQueue::Flush();
    EXPECT_TRUE(told);
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
}

TEST_F(AtomicWriteQueueTest, AKeyValueStoreReopenedWhileItsWriteWaitsReadsTheNewValue) {
    const std::filesystem::path prefs = _directory.Path() / "prefs.json";
    {
        KeyValueStore store(prefs);
        store.SetInt("coins", 120);
        store.SetString("name", "sniper");
    }
    // The first store flushed as it closed; a second change waits behind the hold.
    EXPECT_NE(ReadPlainFile(prefs).find("120"), std::string::npos);
    // Without the hold, 300 might reach the disk before the file is opened again, and the check
    // would not show that a waiting value is read.
    AtomicWriteQueue::Hold(true);
    KeyValueStore store(prefs);
    store.SetInt("coins", 300);
    const KeyValueStore reopened(prefs);
    EXPECT_EQ(reopened.GetInt("coins"), 300);
    EXPECT_EQ(reopened.GetString("name"), "sniper");
    AtomicWriteQueue::Flush();
    EXPECT_NE(ReadPlainFile(prefs).find("300"), std::string::npos);
}

TEST(AtomicWriteQueueOff, OffEveryWriteIsDoneInItsCall) {
    ScopedDataDirectory directory;
    // Never turned on, and turned off again after being on (what a build without threads and
    // the end of a run leave).
    for (const bool wasOn : {false, true}) {
        if (wasOn) AtomicWriteQueue::SetEnabled(true);
        AtomicWriteQueue::SetEnabled(false);
        EXPECT_FALSE(AtomicWriteQueue::Enabled());
        const std::filesystem::path file = directory.Path() / (wasOn ? "after.json" : "never.json");
        // Starts as nothing, so that success, told as an empty text, differs from never having
        // been told.
        std::optional<std::string> outcome;
        AtomicWriteQueue::Write(file, "now", [&outcome](const std::string& e) { outcome = e; });
        EXPECT_EQ(outcome, std::optional<std::string>(""));
        EXPECT_EQ(ReadPlainFile(file), "now");
    }
}

}  // namespace
}  // namespace engine
