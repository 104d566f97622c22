#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Severity of an engine log line.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

/// Name of a level as printed ("debug", "info", "warning", "error").
std::string_view LogLevelName(LogLevel level);

/// One line written to the engine log.
struct LogEntry {
    LogLevel level;       ///< severity
    std::string message;  ///< the text, without a trailing newline
};

/// The engine log: one process-wide sink, standard error by default.
/// Tests install a LogCapture to read what was written.
class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    /// Writes a line at the given level.
    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    /// Lines below this level are dropped (default Info).
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();

    /// Replaces the sink and returns the previous one; an empty sink restores standard error.
    static Sink SetSink(Sink sink);
};

/// Records every log line for as long as it lives, then restores the previous sink.
/// Lines are also kept from levels below the minimum, so tests see debug output too.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line written since the capture began, in order.
    const std::vector<LogEntry>& Entries() const { return _entries; }
    /// Number of lines of exactly this level.
    int Count(LogLevel level) const;
    /// True when some line of this level contains the text.
    bool Contains(LogLevel level, std::string_view text) const;
    /// Forgets what was captured so far.
    void Clear() { _entries.clear(); }

private:
    std::vector<LogEntry> _entries;
    Log::Sink _previous;
    LogLevel _previousLevel;
};

}  // namespace engine
