/*
 * Filters log lines by level and hands each one that passes to a single process-wide sink, or to
 * standard error while the sink is empty. A capture swaps itself in as that sink and lowers the
 * minimum to Debug, then its destructor puts both back.
 */
#include "engine/log/Log.h"

#include <cstdio>

namespace engine {

namespace {

struct LogState {
    Log::Sink sink;
    LogLevel minimum = LogLevel::Info;
};

LogState& State() {
    // Built on first use, so logging from another static's constructor finds it ready.
    static LogState state;
    return state;
}

void WriteToStderr(const LogEntry& entry) {
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(LogLevelName(entry.level).size()),
                 LogLevelName(entry.level).data(), entry.message.c_str());
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "unknown";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    // Dropped before the text is copied; with the minimum at Warning, Info (1 < 2) stops here.
    if (level < state.minimum) return;
    LogEntry entry{level, std::string(message)};
    if (state.sink) {
        state.sink(entry);
    } else {
        WriteToStderr(entry);
    }
}

void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }

LogLevel Log::MinimumLevel() { return State().minimum; }

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(State().sink);
    State().sink = std::move(sink);
    return previous;
}

LogCapture::LogCapture() : _previousLevel(Log::MinimumLevel()) {
    // The sink holds this object's address, so the capture must outlive its installation.
    _previous = Log::SetSink([this](const LogEntry& entry) { _entries.push_back(entry); });
    Log::SetMinimumLevel(LogLevel::Debug);
}

LogCapture::~LogCapture() {
    // Nested captures must end in reverse order, or an ended one's sink gets reinstalled.
    Log::SetSink(std::move(_previous));
    Log::SetMinimumLevel(_previousLevel);
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const LogEntry& e : _entries) n += e.level == level ? 1 : 0;
    return n;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const LogEntry& e : _entries) {
        if (e.level == level && e.message.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
