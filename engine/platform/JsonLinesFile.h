#pragma once

// The platform module is written on std and POSIX: the clients here append small JSON
// lines to local files, which needs no library beyond the JSON one the engine already uses.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

/// A file that lines are appended to from the main thread without waiting for the disk:
/// each line goes into a bounded queue that a background thread writes out in order. Where
/// threads are off (engine::Threads) each line is written in the call that appends it, in
/// the same order, and nothing is dropped.
///
/// Nothing here fails the caller. When the queue is full the line is dropped (the first
/// drop logs one warning). When writing fails the lines of that batch are lost, one warning
/// is logged the first time and later lines are tried again. Warnings are logged on the
/// caller's thread, at the next Append or Flush, because the engine log belongs to the
/// main thread. Destruction writes out everything still queued.
class JsonLinesFile {
public:
    /// Lines held at most before new ones are dropped.
    static constexpr std::size_t DefaultCapacity = 1024;

    /// Starts the writer for `path` (created on the first write, appended to after that).
    /// `what` names the file's purpose in warnings ("analytics events", say).
    JsonLinesFile(std::filesystem::path path, std::string what, std::size_t capacity = DefaultCapacity);
    /// Writes out the queued lines, then stops the writer.
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // --- Writing -------------------------------------------------------------------------
    /// Queues one line (without its newline). Returns false when it was dropped because
    /// the queue was full. Never blocks on the disk.
    bool Append(std::string line);
    /// Waits until every line queued so far has been written (or has failed), then logs
    /// any warning the writer left. For tests and for shutting down in order.
    void Flush();

    // --- State ---------------------------------------------------------------------------
    /// The file written to.
    const std::filesystem::path& Path() const { return _path; }
    /// Lines dropped so far because the queue was full.
    std::size_t DroppedCount() const;
    /// Lines lost so far because writing them failed.
    std::size_t FailedCount() const;

private:
    void Run();
    bool WriteBatch(const std::deque<std::string>& batch, std::string& error) const;
    /// Writes `batch` and records a failure; `alone` when no writer thread is involved.
    void FinishBatch(const std::deque<std::string>& batch, bool alone);
    void LogPendingWarning();

    const std::filesystem::path _path;
    const std::string _what;
    const std::size_t _capacity;

    mutable std::mutex _mutex;
    std::condition_variable _wake;     // lines queued, or stopping
    std::condition_variable _drained;  // a batch finished
    std::deque<std::string> _queue;
    bool _writing = false;  // the writer holds a batch it has not finished
    bool _stopping = false;
    std::size_t _dropped = 0;
    std::size_t _failed = 0;
    bool _dropWarned = false;
    bool _failureWarned = false;  // set by the writer when it leaves _pendingWarning
    std::string _pendingWarning;  // written by the writer, logged by the caller's thread
    const bool _threaded;         // a writer thread runs (threads were on when this was made)

    std::thread _thread;  // last, so it starts after everything it reads
};

}  // namespace engine
