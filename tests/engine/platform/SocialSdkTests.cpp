/*
 * Drives a desktop social SDK that writes to disk, a test double steered by the caller, and the
 * global slot that holds whichever is in use. Desktop calls are flushed to a file of one JSON
 * object per line inside a scoped data directory, then parsed back and compared. The double is
 * given an initialisation outcome, and its pending completion and visibility events are fired by
 * hand. The slot is shared process state, so the test that fills it empties it again.
 */
#include "engine/platform/DesktopSocialSdk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Social.h"
#include "engine/platform/TestSocialSdk.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/ScopedDataDirectory.h"

namespace engine {
namespace {

// A file that cannot be opened gives an empty list, while a malformed line makes parse throw and
// fails the calling test.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(DesktopSocialSdk, InitialisesAtOnceAndRecordsActivationsAndAppEvents) {
    ScopedDataDirectory data;
    DesktopSocialSdk sdk;
    EXPECT_FALSE(sdk.IsInitialized());
    bool initializedInCallback = false;
    // Reading the state inside the callback requires the SDK to count as initialised before it
    // calls back; the check straight after Init requires that call to be synchronous.
    sdk.Init([&] { initializedInCallback = sdk.IsInitialized(); }, [](bool) {});
    EXPECT_TRUE(initializedInCallback);

    sdk.ActivateApp();
    sdk.LogAppEvent("plain");
    sdk.LogAppEvent("full", 2.5f, AnalyticsParams{{"step", 3}, {"name", "x"}});
    // The file is read below through a separate stream while the SDK is still alive, so buffered
    // records must be written out first.
    sdk.Flush();
    EXPECT_EQ(sdk.FilePath(), DataDirectory::Path() / DesktopSocialSdk::DefaultFileName);
    const auto lines = ReadLines(sdk.FilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"event":"activate_app"})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"event":"app_event","name":"plain"})"))
        << "no value or parameters when none were given";
    EXPECT_EQ(lines[2]["name"], "full");
    EXPECT_FLOAT_EQ(lines[2]["value"].get<float>(), 2.5f);
    // Parameters are stored as an array of pairs, which keeps the order they were passed in; a
    // JSON object would not promise that.
    EXPECT_EQ(lines[2]["params"], nlohmann::json::parse(R"([["step",3],["name","x"]])"));
}

TEST(TestSocialSdk, InitialisationCanFailOrCompleteLater) {
    struct Case {
        TestSocialSdk::InitOutcome outcome;
        bool completeWith;  // used for Later
        int callbacksBeforeComplete;
        bool initializedAtEnd;
    };
    const Case cases[] = {
        {TestSocialSdk::InitOutcome::Succeed, false, 1, true},
        {TestSocialSdk::InitOutcome::Fail, false, 1, false},
        {TestSocialSdk::InitOutcome::Later, true, 0, true},
        {TestSocialSdk::InitOutcome::Later, false, 0, false},
    };
    for (const Case& c : cases) {
        TestSocialSdk sdk;
        sdk.SetInitOutcome(c.outcome);
        int callbacks = 0;
        sdk.Init([&] { ++callbacks; }, [](bool) {});
        EXPECT_EQ(callbacks, c.callbacksBeforeComplete);
        // Also called for the outcomes that settled inside Init, where it must neither run the
        // callback again nor change the result.
        sdk.CompleteInit(c.completeWith);
        EXPECT_EQ(callbacks, 1) << "the callback runs once whatever the outcome";
        EXPECT_EQ(sdk.IsInitialized(), c.initializedAtEnd);
        EXPECT_EQ(sdk.InitCount(), 1);
        EXPECT_FALSE(sdk.InitPending());
    }
}

TEST(TestSocialSdk, FiresTheVisibilityCallbackOfTheLastInit) {
    TestSocialSdk sdk;
    EXPECT_FALSE(sdk.FireVisibility(true)) << "nothing to call before Init";
    std::vector<bool> seen;
    sdk.Init({}, [&](bool shown) { seen.push_back(shown); });
    EXPECT_TRUE(sdk.FireVisibility(false));
    EXPECT_TRUE(sdk.FireVisibility(true));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(Social, DefaultIsTheDesktopSdkAndAnInstalledOneReplacesIt) {
    ScopedDataDirectory data;
    Social::SetSdk(nullptr);
    EXPECT_NE(dynamic_cast<DesktopSocialSdk*>(&Social::Sdk()), nullptr);
    auto test = std::make_shared<TestSocialSdk>();
    Social::SetSdk(test);
    Social::Sdk().ActivateApp();
    EXPECT_EQ(test->ActivationCount(), 1);
    // SetSdk hands back the SDK it replaces, and passing null here also stops the double from
    // leaking into later tests.
    EXPECT_EQ(Social::SetSdk(nullptr), test);
}

}  // namespace
}  // namespace engine
