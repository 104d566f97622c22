#pragma once

#include <string>

#include "engine/core/Log.h"

// Every test binary runs under the test main in TestMain.cpp, which fails a test during which
// the engine logs an error: the engine's guards catch an exception escaping a callback and log
// it, so without this such a fault would pass unseen. A test that provokes an error on purpose
// says so with a scoped expectation:
//
//     {
//         testsupport::ExpectLogLine expected(engine::LogLevel::Error, "no sound in the table");
//         gun.Shot();                      // logs "... no sound in the table for Shot1"
//     }                                    // fails here if no such line was written
//
// While it lives, lines of that level containing the text are expected (not failures, not
// printed); when it goes, the test fails unless at least one such line was written (or exactly
// `times` lines, when given). Warnings and lower lines never fail a test by themselves, but an
// expectation can be set on them too. An engine::LogCapture also takes the lines for as long as
// it lives (they reach neither the console nor the check), so a test using one asserts on what
// it captured.

namespace testsupport {

/// A scoped expectation of engine log lines (see above).
class ExpectLogLine {
public:
    /// Expects lines of `level` whose text contains `text`: at least one, or exactly `times`.
    ExpectLogLine(engine::LogLevel level, std::string text, int times = -1);
    ~ExpectLogLine();
    ExpectLogLine(const ExpectLogLine&) = delete;
    ExpectLogLine& operator=(const ExpectLogLine&) = delete;

    /// Lines matched so far.
    int Seen() const { return _seen; }

    /// True when the line is one this expectation takes; counts it.
    bool Take(const engine::LogEntry& entry);

private:
    engine::LogLevel _level;
    std::string _text;
    int _times;
    int _seen = 0;
};

}  // namespace testsupport
