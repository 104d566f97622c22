/*
 * Exercises a line-appending file with threads switched off, where an append has reached the disk
 * by the time it returns. The tests declare the thread switch first, then the scratch directory,
 * then the file, so destruction runs backwards: the file goes first and threads come back on last.
 * Results are checked by reading the file back and through the dropped and failed counts.
 */
#include "engine/platform/JsonLinesFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/storage/ScopedDataDirectory.h"

namespace engine {
namespace {

// A file that cannot be opened gives an empty vector, not an error, and a last line without a
// newline still counts.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// Threads off for one test, as in the web build.
struct WithoutThreads {
    WithoutThreads() { Threads::SetEnabled(false); }
    // Turns threads on instead of restoring an earlier setting, so an inner guard would end the
    // outer one's effect too early.
    ~WithoutThreads() { Threads::SetEnabled(true); }
    WithoutThreads(const WithoutThreads&) = delete;
    WithoutThreads& operator=(const WithoutThreads&) = delete;
};

TEST(JsonLinesFileWithoutThreads, WritesEachLineInOrderAsItIsAppendedAndNeverDrops) {
    WithoutThreads noThreads;
    ScopedDataDirectory data;
    const std::filesystem::path path = data.Path() / "lines.jsonl";
    JsonLinesFile file(path, "test lines", 2);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(file.Append(std::to_string(i))) << "a queue of 2 is never full when each line is written at once";
        // No Flush: the line is on disk when Append returns.
        ASSERT_EQ(ReadLines(path).size(), static_cast<std::size_t>(i + 1));
    }
    const std::vector<std::string> lines = ReadLines(path);
    // Indexing is in range because the ASSERT in the loop above stopped the test unless ten lines
    // were there.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], std::to_string(i));
    EXPECT_EQ(file.DroppedCount(), 0u);
}

TEST(JsonLinesFileWithoutThreads, AFailedWriteWarnsOnceAndLaterLinesAreTriedAgain) {
    WithoutThreads noThreads;
    ScopedDataDirectory data;
    const std::filesystem::path path = data.Path() / "lines.jsonl";
    std::filesystem::create_directory(path);  // cannot be opened for appending, even as root
    LogCapture log;
    JsonLinesFile file(path, "test lines");
    file.Append("lost 1");
    file.Append("lost 2");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, path.string()));
    EXPECT_EQ(file.FailedCount(), 2u);

    // The directory is empty, so remove succeeds and frees the name for a regular file.
    std::filesystem::remove(path);
    file.Append("kept");
    EXPECT_EQ(ReadLines(path), std::vector<std::string>{"kept"});
    // The capture spans the whole test, so a count still at 1 shows the successful write added no
    // warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace engine
