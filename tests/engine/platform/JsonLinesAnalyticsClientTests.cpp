/*
 * Checks how analytics events become lines of JSON on disk and which client the process-wide
 * Analytics hands out. An event is formatted into one line and queued, and a writer appends it to
 * the file, so the tests flush or destroy the client before they read the file back. Failure cases
 * put a directory, a held writer or a FIFO in its way and expect one warning and no waiting. The
 * installed client is shared by the whole process, so tests that change it set it back to null at
 * the end.
 */
#include "engine/platform/JsonLinesAnalyticsClient.h"
#include "engine/platform/JsonLinesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/RecordingAnalyticsClient.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/ScopedDataDirectory.h"

namespace engine {
namespace {

// A file that cannot be opened yields an empty list, not an error, so callers check the number of
// lines before indexing. Flush or destroy the client first, or queued events may be missing.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));  // throws on a bad line
    return lines;
}

// One parameter of each kind, plus a string made of a digit, in an order that is not alphabetical,
// so that lost types or sorted keys show up.
AnalyticsParams LevelStart(int count) {
    AnalyticsParams params;
    params.Add("level_count", count).Add("level_name", "level_1").Add("random", true).Add("digits", "7");
    return params;
}

TEST(JsonLinesAnalyticsClient, WritesOneParseableLinePerEventKeepingOrderAndTypes) {
    ScopedDataDirectory data;
    const std::filesystem::path file = data.Path() / "events.jsonl";
    {
        JsonLinesAnalyticsClient client(file);
        client.ReportEvent("level_start", LevelStart(1));
        // Keys out of alphabetical order: a sorting JSON object would reorder them.
        client.ReportEvent("zeta", AnalyticsParams{{"z", 0}, {"a", false}});
        client.Flush();
        // Read while the client is still alive, so it is Flush and not the destructor that must
        // have brought the lines to the file.
        const auto lines = ReadLines(file);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["event"], "level_start");
        // Parameters are stored as an array of [key, value] pairs, which keeps their order:
        // p[0][0] is the first key and p[0][1] its value.
        const nlohmann::json& p = lines[0]["params"];
        ASSERT_EQ(p.size(), 4u);
        EXPECT_EQ(p[0][0], "level_count");
        EXPECT_TRUE(p[0][1].is_number_integer());
        EXPECT_EQ(p[0][1], 1);
        EXPECT_EQ(p[1][0], "level_name");
        EXPECT_EQ(p[1][1], "level_1");
        EXPECT_TRUE(p[2][1].is_boolean());
        EXPECT_EQ(p[2][1], true);
        EXPECT_TRUE(p[3][1].is_string()) << "a string of digits must stay a string";
        EXPECT_EQ(lines[1]["params"], nlohmann::json::parse(R"([["z",0],["a",false]])"));
    }
}

TEST(JsonLinesAnalyticsClient, AppendsAcrossClientsAndWritesQueuedEventsOnDestruction) {
    ScopedDataDirectory data;
    const std::filesystem::path file = data.Path() / "events.jsonl";
    for (int run = 0; run < 2; ++run) {
        JsonLinesAnalyticsClient client(file);
        // The first run writes 0 to 49 and the second 50 to 99, so line i must hold i. A client
        // that truncated the file on opening would leave only 50 lines.
        for (int i = 0; i < 50; ++i) client.ReportEvent("e", AnalyticsParams{{"i", run * 50 + i}});
        // No Flush: destruction must write what is still queued.
    }
    const auto lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)]["params"][0][1], i);
}

TEST(JsonLinesAnalyticsClient, SurvivesAnUnwritableFileWithOneWarningAndRecoversLater) {
    ScopedDataDirectory data;
    const std::filesystem::path file = data.Path() / "events.jsonl";
    std::filesystem::create_directory(file);  // a directory cannot be opened for appending, even as root
    LogCapture log;
    JsonLinesAnalyticsClient client(file);
    EXPECT_NO_THROW({
        client.ReportEvent("lost", LevelStart(1));
        client.Flush();
        client.ReportEvent("lost", LevelStart(2));
        client.Flush();
    });
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, file.string()));

    // Removes the empty directory, so the same client can now create its file: a failed write must
    // not shut it down for good.
    std::filesystem::remove(file);
    client.ReportEvent("kept", LevelStart(3));
    client.Flush();
    const auto lines = ReadLines(file);
    // The two events reported while the path was blocked are gone, not kept for a later try.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "kept");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(JsonLinesAnalyticsClient, DoesNotWaitForAStuckDiskAndDropsBeyondItsCapacityWithOneWarning) {
    ScopedDataDirectory data;
    const std::filesystem::path path = data.Path() / "stuck.jsonl";
    LogCapture log;
    {
        JsonLinesFile file(path, "analytics events", 2);
        // Held before the first Append, so no line leaves the queue and the count is exact: of 10
        // lines the queue takes 2, and 8 are dropped under a single warning.
        file.HoldWrites(true);  // the disk stops answering
        // Would hang here if appending waited for the write.
        for (int i = 0; i < 10; ++i) file.Append(JsonLinesAnalyticsClient::FormatLine("e", AnalyticsParams{{"i", i}}));
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Dropping"));
        EXPECT_EQ(file.DroppedCount(), 8u);
        // Let go inside the scope, so that the two queued lines are in the file once the object is
        // gone.
        file.HoldWrites(false);
    }
    // What was queued before the queue filled got through, in order.
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["params"][0][1], 0);
    EXPECT_EQ(lines[1]["params"][0][1], 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

// A FIFO put where the events file goes would hold the writer (and the game's exit, which
// waits for it) forever: it is refused without being waited on, once, naming the file.
TEST(JsonLinesAnalyticsClient, AFifoInPlaceOfTheEventsFileIsRefusedWithoutWaiting) {
    ScopedDataDirectory data;
    const std::filesystem::path fifo = data.Path() / "analytics.jsonl";
    // Opening a FIFO for writing normally blocks until something opens it for reading, and nothing
    // here ever does.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    LogCapture log;
    {
        JsonLinesAnalyticsClient client(fifo, 4);
        client.ReportEvent("e", AnalyticsParams{{"i", 1}});
        client.Flush();
        // Reported after the refusal, so the second event shows that the warning is not repeated.
        client.ReportEvent("e", AnalyticsParams{{"i", 2}});
    }  // would hang here, joining a writer stuck in its open
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, fifo.string()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a regular file"));
    // stat looks at the path without opening it, so this check cannot block on the FIFO.
    struct stat after {};
    ASSERT_EQ(stat(fifo.c_str(), &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "left as it is";
}

// The bytes 0xff and 0xfe never occur in UTF-8, and nlohmann's dump throws on such text by
// default. Both the event name and a value carry one, and the resulting line must still parse.
TEST(JsonLinesAnalyticsClient, TextThatIsNotUtf8IsWrittenNotThrown) {
    std::string line;
    EXPECT_NO_THROW(line = JsonLinesAnalyticsClient::FormatLine("bad\xff", AnalyticsParams{{"k", "\xfe"}}));
    EXPECT_TRUE(nlohmann::json::accept(line));
}

/// Puts the process-wide client back after each test.
class AnalyticsInstallation : public ::testing::Test {
protected:
    // This body runs before `_data` is destroyed, so the client is reset while its directory still
    // exists.
    ~AnalyticsInstallation() override { Analytics::SetClient(nullptr); }
    ScopedDataDirectory _data;
};

TEST_F(AnalyticsInstallation, DefaultClientWritesToTheDataDirectory) {
    Analytics::SetClient(nullptr);
    Analytics::Client().ReportEvent("level_start", LevelStart(1));
    // The pointer form of dynamic_cast gives null for any other client type, which the next line
    // turns into a failure.
    auto* client = dynamic_cast<JsonLinesAnalyticsClient*>(&Analytics::Client());
    ASSERT_NE(client, nullptr);
    client->Flush();
    EXPECT_EQ(client->FilePath(), DataDirectory::Path() / JsonLinesAnalyticsClient::DefaultFileName);
    const auto lines = ReadLines(DataDirectory::Path() / JsonLinesAnalyticsClient::DefaultFileName);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "level_start");
}

TEST(AnalyticsDefaultClient, FollowsTheDataDirectoryFromOneTestToTheNext) {
    // Two tests in one process, each with a data directory of its own: the second one's
    // events land in its own directory, and nothing is written into the first one's after
    // it is gone.
    Analytics::SetClient(nullptr);
    LogCapture log;
    std::filesystem::path firstFile;
    {
        ScopedDataDirectory first;
        Analytics::Client().ReportEvent("first", AnalyticsParams{{"n", 1}});
        firstFile = first.Path() / JsonLinesAnalyticsClient::DefaultFileName;
    }
    // Created only after the first directory is gone, with no SetClient call in between: Client()
    // has to notice the change by itself.
    ScopedDataDirectory second;
    Analytics::Client().ReportEvent("second", AnalyticsParams{{"n", 2}});
    auto* client = dynamic_cast<JsonLinesAnalyticsClient*>(&Analytics::Client());
    ASSERT_NE(client, nullptr);
    client->Flush();
    EXPECT_EQ(client->FilePath(), second.Path() / JsonLinesAnalyticsClient::DefaultFileName);
    const auto lines = ReadLines(client->FilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "second");
    // The parent path is the first directory itself. A late write there could bring it back or log
    // a warning, so the log must be empty too.
    EXPECT_FALSE(std::filesystem::exists(firstFile.parent_path())) << "the first directory stays gone";
    Analytics::SetClient(nullptr);
    EXPECT_TRUE(log.Entries().empty()) << (log.Entries().empty() ? "" : log.Entries()[0].message);
}

// Only the default client follows the data directory. One event is reported inside the scope and
// one after it, and the installed client must receive both.
TEST(AnalyticsDefaultClient, AnInstalledClientStaysWhenTheDataDirectoryChanges) {
    auto installed = std::make_shared<RecordingAnalyticsClient>();
    Analytics::SetClient(installed);
    {
        ScopedDataDirectory data;
        Analytics::Client().ReportEvent("e", AnalyticsParams{});
    }
    Analytics::Client().ReportEvent("f", AnalyticsParams{});
    EXPECT_EQ(installed->Events().size(), 2u);
    Analytics::SetClient(nullptr);
}

TEST_F(AnalyticsInstallation, InstalledClientReceivesEventsAndThePreviousOneIsHandedBack) {
    auto first = std::make_shared<RecordingAnalyticsClient>();
    auto second = std::make_shared<RecordingAnalyticsClient>();
    Analytics::SetClient(first);
    // Compares shared pointers, so the client handed back must be the very object installed
    // before, not an equal one.
    EXPECT_EQ(Analytics::SetClient(second), first);
    Analytics::Client().ReportEvent("e", AnalyticsParams{{"n", 1}});
    EXPECT_TRUE(first->Events().empty());
    ASSERT_EQ(second->Events().size(), 1u);
    EXPECT_EQ(second->Last().name, "e");
    EXPECT_EQ(second->Last().params, (AnalyticsParams{{"n", 1}}));
}

TEST(AnalyticsParams, KeepsInsertionOrderAndKindsDistinct) {
    AnalyticsParams params;
    params.Add("b", 1).Add("a", true).Add("c", "1");
    params.Add("b", 2);  // a dictionary: the key keeps its place
    EXPECT_EQ(params.Keys(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(*params.Find("b"), AnalyticsValue(2));
    // Equality looks at the kind as well as the value, although C++ itself would convert true to
    // 1.
    EXPECT_FALSE(AnalyticsValue(1) == AnalyticsValue(true));
    EXPECT_FALSE(AnalyticsValue("1") == AnalyticsValue(1));
    EXPECT_TRUE(params.Find("a")->IsBoolean());
    // A string literal converts to bool more readily than to std::string in C++, so this also
    // checks that "1" was not taken for a boolean.
    EXPECT_TRUE(params.Find("c")->IsString());
    // A missing key gives null, so a result must be checked before it is dereferenced unless the
    // key is known to be there.
    EXPECT_EQ(params.Find("missing"), nullptr);
}

}  // namespace
}  // namespace engine
