/*
 * Passes lines from the appending thread to a file through a bounded queue guarded by _mutex.
 * Append() queues a line and wakes Run(), which takes the whole queue as one batch and writes it
 * without holding the lock, then signals Flush(). A write failure travels back as text in
 * _pendingWarning, to be logged by the thread that calls in. With no writer thread, Append() runs
 * the same batch code itself.
 */
#include "engine/platform/JsonLinesFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Threads.h"
#include "engine/storage/StorageSync.h"

namespace engine {

// A capacity of 0 becomes 1, since a queue that can hold nothing would drop every line.
JsonLinesFile::JsonLinesFile(std::filesystem::path path, std::string what, std::size_t capacity)
    : _path(std::move(path)), _what(std::move(what)), _capacity(capacity == 0 ? 1 : capacity),
      _threaded(Threads::Enabled()) {
    if (_threaded) _thread = std::thread([this] { Run(); });
}

JsonLinesFile::~JsonLinesFile() {
    if (!_threaded) {
        LogPendingWarning();
        return;
    }
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that the writer cannot test its wait condition, miss the change
        // and then sleep through the notification.
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
    // After the join no more warnings can arrive, so this catches one left by the last batch.
    LogPendingWarning();
}

bool JsonLinesFile::Append(std::string line) {
    LogPendingWarning();
    if (!_threaded) {
        // Without a writer thread each line is written as it comes, so lines stay in order
        // and nothing is ever queued (or dropped for a full queue).
        std::deque<std::string> one;
        one.push_back(std::move(line));
        FinishBatch(one, true);
        LogPendingWarning();
        return true;
    }
    bool dropped = false;
    bool warnDrop = false;
    {
        std::lock_guard lock(_mutex);
        if (_queue.size() >= _capacity) {
            ++_dropped;
            dropped = true;
            // Decided under the lock but logged after it is released, so logging does not hold up
            // the writer.
            warnDrop = !_dropWarned;
            _dropWarned = true;
        } else {
            _queue.push_back(std::move(line));
        }
    }
    if (dropped) {
        if (warnDrop) {
            Log::Warning("Dropping " + _what + " for '" + _path.string() + "': the writer is " +
                         std::to_string(_capacity) + " lines behind (further drops are not logged)");
        }
        return false;
    }
    _wake.notify_one();
    return true;
}

void JsonLinesFile::Flush() {
    {
        std::unique_lock lock(_mutex);
        // An empty queue is not enough: the writer may have taken the lines and still be writing
        // them.
        _drained.wait(lock, [this] { return _queue.empty() && !_writing; });
    }
    LogPendingWarning();
}

std::size_t JsonLinesFile::DroppedCount() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

std::size_t JsonLinesFile::FailedCount() const {
    std::lock_guard lock(_mutex);
    return _failed;
}

void JsonLinesFile::Run() {
    std::deque<std::string> batch;
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;  // stopping with nothing left
            // The swap empties the queue at once, so the capacity limits waiting lines only. With
            // 1024, another 1024 can queue while a full batch is being written.
            batch.swap(_queue);
            // Raised under the same lock as the swap, or Flush() could see an empty queue and
            // return before the batch is on file.
            _writing = true;
        }
        FinishBatch(batch, false);
        batch.clear();
        _drained.notify_all();
    }
}

void JsonLinesFile::FinishBatch(const std::deque<std::string>& batch, bool alone) {
    std::string error;
    const bool ok = WriteBatch(batch, error);
    std::lock_guard lock(_mutex);
    if (!ok) {
        _failed += batch.size();
        if (!_failureWarned) {
            _failureWarned = true;
            _pendingWarning = "Could not write " + _what + " to '" + _path.string() + "': " + error +
                              " (the events are lost; further failures are not logged)";
        }
    }
    if (!alone) _writing = false;
}

bool JsonLinesFile::WriteBatch(const std::deque<std::string>& batch, std::string& error) const {
    // Opened per batch, so a file removed or made writable again in between is picked up.
    std::FILE* file = std::fopen(_path.c_str(), "ab");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (const std::string& line : batch) {
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size() || std::fputc('\n', file) == EOF) {
            ok = false;
            break;
        }
    }
    // fwrite may only fill a buffer, so an error such as a full disk can first show up here or in
    // fclose.
    if (std::fflush(file) != 0) ok = false;
    if (!ok) error = std::strerror(errno);
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok) StorageSync::Changed();
    return ok;
}

void JsonLinesFile::LogPendingWarning() {
    std::string warning;
    {
        std::lock_guard lock(_mutex);
        // Taking the text out under the lock means each warning is logged once, and the log is
        // called with the lock released.
        warning.swap(_pendingWarning);
    }
    if (!warning.empty()) Log::Warning(warning);
}

}  // namespace engine
