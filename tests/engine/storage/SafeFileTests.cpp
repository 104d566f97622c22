/*
 * Checks reading, replacing and setting aside whole files, looking each time at the directory
 * around the file as well as at its bytes. WriteAtomically works through a temporary file next to
 * the target, so tests list the entries to see that none stays behind, whether the write succeeded
 * or failed. Read gives nothing for a missing file, while something that exists but cannot be
 * read, a failed write and a failed SetAside throw a runtime_error naming the path. Changes are
 * also counted by StorageSync, in a number shared by the process.
 */
#include "engine/storage/SafeFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/storage/ScopedDataDirectory.h"
#include "engine/storage/StorageSync.h"
#include "engine/storage/StorageTestSupport.h"

namespace engine {
namespace {

using test::EntriesOf;
using test::ReadPlainFile;
using test::WritePlainFile;

class SafeFileTest : public ::testing::Test {
protected:
    // Must come before _file, which is built from its path.
    ScopedDataDirectory _directory;
    std::filesystem::path _file = _directory.Path() / "data.json";
};

TEST_F(SafeFileTest, WriteReplacesTheWholeFileAndLeavesNothingElse) {
    // Length 5 is given because of the nul after the "a"; a plain literal would end there.
    const std::string binary("a\0b\xff\n", 5);
    // The long text comes first, so a shorter one written over it without cutting the file would
    // leave a tail. The empty one must read back as an empty text, not as nothing.
    const std::vector<std::string> contents = {"first, and longer than what follows", binary, "", "last"};
    for (const std::string& bytes : contents) {
        SafeFile::WriteAtomically(_file, bytes);
        EXPECT_EQ(ReadPlainFile(_file), bytes);
        EXPECT_EQ(SafeFile::Read(_file), bytes);
        EXPECT_EQ(EntriesOf(_directory.Path()), std::set<std::string>{"data.json"}) << "no temporary file left";
    }
}

// A process killed in the middle of a write leaves its temporary file; the next write of the
// same file takes it away, and touches nothing else.
TEST_F(SafeFileTest, AWriteRemovesTheTemporaryFilesOfWritesThatWereStopped) {
    // The target's name, ".tmp-" and six letters or digits: this is the form taken for a leftover.
    WritePlainFile(_directory.Path() / "data.json.tmp-a1B2c3", "half a write");
    WritePlainFile(_directory.Path() / "data.json.tmp-Zz9Yy8", "another");
    // Near misses that must stay: "short" has five characters and "toolong" seven, the third
    // belongs to another file, and the last is a copy that was set aside.
    const std::set<std::string> others = {"data.json.tmp-short", "data.json.tmp-toolong", "other.json.tmp-a1B2c3",
                                          "data.json.unreadable-20261224-061500"};
    // Each file holds its own name, so a changed or swapped one shows up in the last check.
    for (const std::string& name : others) WritePlainFile(_directory.Path() / name, name);

    SafeFile::WriteAtomically(_file, "whole");
    std::set<std::string> expected = others;
    expected.insert("data.json");
    EXPECT_EQ(EntriesOf(_directory.Path()), expected);
    for (const std::string& name : others) EXPECT_EQ(ReadPlainFile(_directory.Path() / name), name);
}

TEST_F(SafeFileTest, ReadOfAMissingFileIsNothing) {
    WritePlainFile(_directory.Path() / "plain", "x");
    EXPECT_EQ(SafeFile::Read(_file), std::nullopt);
    // A path that runs through a regular file cannot exist, so it counts as missing and is no
    // error.
    EXPECT_EQ(SafeFile::Read(_directory.Path() / "plain" / "below-a-file"), std::nullopt);
}

TEST_F(SafeFileTest, ReadOfSomethingUnreadableNamesIt) {
    try {
        // A directory does exist, so the answer is an error and not nothing, which would pass for
        // a missing file.
        SafeFile::Read(_directory.Path());
        ADD_FAILURE() << "a directory read as a file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(_directory.Path().string()), std::string::npos) << error.what();
    }
}

TEST_F(SafeFileTest, FailedWriteNamesThePathAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        // Builds the obstacle inside the case's own directory and returns the path to write to.
        std::function<std::filesystem::path(const std::filesystem::path& dir)> prepare;  // returns the target
        std::string bytes;
        rlim_t fileSizeLimit;  // RLIM_INFINITY: no limit
    };
    const Case cases[] = {
        {"parent is a regular file",
         [](const std::filesystem::path& dir) {
             WritePlainFile(dir / "parent", "not a directory");
             return dir / "parent" / "data.json";
         },
         "new", RLIM_INFINITY},
        {"the disk fills up part-way",
         [](const std::filesystem::path& dir) {
             // Written before the limit is in force. The new content is 64 * 1024 = 65536 bytes
             // against a limit of 1024, so writing fails with part of the data already in the
             // temporary file.
             WritePlainFile(dir / "data.json", "old content");
             return dir / "data.json";
         },
         std::string(64 * 1024, 'n'), 1024},
        {"the target is a directory",
         [](const std::filesystem::path& dir) {
             // A directory with something in it cannot be replaced by renaming a file onto it, so
             // this write fails at its last step at the latest.
             std::filesystem::create_directory(dir / "data.json");
             WritePlainFile(dir / "data.json" / "inside", "old content");
             return dir / "data.json";
         },
         "new", RLIM_INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDataDirectory dir;
        const std::filesystem::path target = c.prepare(dir.Path());
        const std::set<std::string> before = EntriesOf(dir.Path());
        const std::string oldContent = std::filesystem::is_regular_file(target) ? ReadPlainFile(target) : "";
        try {
            // Lives only inside the try block, so the limit is lifted again before the checks that
            // follow.
            test::ScopedFileSizeLimit limit(c.fileSizeLimit);
            SafeFile::WriteAtomically(target, c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos) << error.what();
        }
        // The same names as before the attempt, so neither a temporary file nor a new target has
        // appeared.
        EXPECT_EQ(EntriesOf(dir.Path()), before) << "the temporary file is removed";
        if (std::filesystem::is_regular_file(target)) {
            EXPECT_EQ(ReadPlainFile(target), oldContent);
        } else if (std::filesystem::is_directory(target)) {
            EXPECT_EQ(ReadPlainFile(target / "inside"), "old content");
        }
    }
}

TEST_F(SafeFileTest, SetAsideMovesToAFreshNameEachTimeKeepingEveryByte) {
    // The reason, eight digits, six digits, and a counter only where the plain name is already
    // taken.
    const std::regex name(R"(data\.json\.unreadable-\d{8}-\d{6}(-\d+)?)");
    std::vector<std::pair<std::filesystem::path, std::string>> asides;
    // Quick succession lands in the same second, so later ones need the counter.
    for (int i = 0; i < 5; ++i) {
        // The nul at the end shows that the content is moved whole and not treated as a C string.
        const std::string bytes = "broken " + std::to_string(i) + std::string(1, '\0');
        WritePlainFile(_file, bytes);
        const std::filesystem::path aside = SafeFile::SetAside(_file, "unreadable");
        EXPECT_EQ(aside.parent_path(), _file.parent_path());
        EXPECT_TRUE(std::regex_match(aside.filename().string(), name)) << aside;
        // Moved, not copied: the original name is free, and the next round can write to it.
        EXPECT_FALSE(std::filesystem::exists(_file));
        asides.emplace_back(aside, bytes);
    }
    for (const auto& [path, bytes] : asides) EXPECT_EQ(ReadPlainFile(path), bytes) << path;
    // Five files for five rounds; a name used twice would have replaced an earlier copy and left
    // fewer.
    EXPECT_EQ(EntriesOf(_directory.Path()).size(), asides.size());
}

TEST_F(SafeFileTest, SetAsideKeepsTheReasonSafeForAFileName) {
    WritePlainFile(_file, "x");
    const std::filesystem::path aside = SafeFile::SetAside(_file, "bad json/../x");
    EXPECT_EQ(aside.parent_path(), _file.parent_path());
    // Letters stay and each other character here becomes a dash: the space gives one and "/../"
    // four, so "bad json/../x" turns into "bad-json----x" and cannot lead out of the directory.
    // The timestamp after it varies, so rfind from position 0 tests only the beginning.
    EXPECT_EQ(aside.filename().string().rfind("data.json.bad-json----x-", 0), 0u) << aside;
}

TEST_F(SafeFileTest, SetAsideOfAMissingFileNamesIt) {
    try {
        SafeFile::SetAside(_file, "unreadable");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(_file.string()), std::string::npos) << error.what();
    }
    // The failed call leaves no empty file under the new name either.
    EXPECT_TRUE(EntriesOf(_directory.Path()).empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The web build keeps the data directory in the browser's store only when told of each change;
// a write or a set-aside that did not tell it would be lost on the next page load.
TEST_F(SafeFileTest, EveryChangeToTheDataDirectoryIsReportedForKeepingAndAFailedWriteIsNot) {
    // Earlier tests in the same process add to this number too, so only the difference from here
    // counts.
    const int before = StorageSync::ChangeCount();
    SafeFile::WriteAtomically(_file, "one");
    EXPECT_EQ(StorageSync::ChangeCount(), before + 1);
    // Setting aside is one change, although one name disappears and another appears.
    SafeFile::SetAside(_file, "damaged");
    EXPECT_EQ(StorageSync::ChangeCount(), before + 2);
    // The missing parent is not created for the caller, so the write throws before anything in the
    // directory has changed.
    EXPECT_THROW(SafeFile::WriteAtomically(_directory.Path() / "missing" / "data.json", "x"), std::runtime_error);
    EXPECT_EQ(StorageSync::ChangeCount(), before + 2) << "nothing changed, nothing to keep";
}

}  // namespace
}  // namespace engine
