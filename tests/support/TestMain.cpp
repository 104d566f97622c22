// The main of every test binary: GoogleTest, plus a listener that judges each engine log line
// written during a test (see ExpectLog.h). An error line that no expectation takes fails the
// test it was written in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "support/ExpectLog.h"

namespace testsupport {

namespace {

// The expectations alive now, innermost last. Lines can come from the scene-preparation thread,
// hence the lock.
struct Expectations {
    std::mutex mutex;
    std::vector<ExpectLogLine*> alive;
};

Expectations& Current() {
    static Expectations expectations;
    return expectations;
}

void JudgeLine(const engine::LogEntry& entry) {
    {
        std::lock_guard lock(Current().mutex);
        for (auto it = Current().alive.rbegin(); it != Current().alive.rend(); ++it) {
            if ((*it)->Take(entry)) return;
        }
    }
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(engine::LogLevelName(entry.level).size()),
                 engine::LogLevelName(entry.level).data(), entry.message.c_str());
    if (entry.level == engine::LogLevel::Error) {
        ADD_FAILURE() << "the engine logged an error the test does not expect: \"" << entry.message
                      << "\" (expect it with testsupport::ExpectLogLine if the test provokes it)";
    }
}

class LogJudge final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { engine::Log::SetSink(JudgeLine); }
    void OnTestEnd(const ::testing::TestInfo&) override { engine::Log::SetSink({}); }
};

}  // namespace

ExpectLogLine::ExpectLogLine(engine::LogLevel level, std::string text, int times)
    : _level(level), _text(std::move(text)), _times(times) {
    std::lock_guard lock(Current().mutex);
    Current().alive.push_back(this);
}

ExpectLogLine::~ExpectLogLine() {
    {
        std::lock_guard lock(Current().mutex);
        auto& alive = Current().alive;
        alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    }
    const std::string what = "a " + std::string(engine::LogLevelName(_level)) + " line containing \"" + _text + "\"";
    if (_times < 0) {
        EXPECT_GT(_seen, 0) << "expected " << what << ", none was written";
    } else {
        EXPECT_EQ(_seen, _times) << "expected " << _times << " times " << what;
    }
}

bool ExpectLogLine::Take(const engine::LogEntry& entry) {
    if (entry.level != _level || entry.message.find(_text) == std::string::npos) return false;
    ++_seen;
    return true;
}

}  // namespace testsupport

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::LogJudge);
    return RUN_ALL_TESTS();
}
