/*
 * Moves file writes off the calling thread while keeping their order and reporting their outcome.
 * Write queues an entry, the worker in Run takes entries from the front and writes them without
 * holding the mutex, and the outcomes collect in a list. Callbacks run on whichever thread calls
 * Poll, which Write, Flush and switching the queue off also do. While the queue is disabled, Write
 * does the work and calls back before it returns.
 */
#include "engine/storage/AtomicWriteQueue.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/storage/SafeFile.h"

namespace engine {

namespace {

/// One file's write: its newest bytes and everyone waiting to hear how it went.
struct Entry {
    std::filesystem::path path;
    std::string bytes;
    std::vector<AtomicWriteQueue::Done> done;
};

struct Finished {
    std::vector<AtomicWriteQueue::Done> done;
    std::string error;
};

struct State {
    std::mutex mutex;
    std::condition_variable wake;     // a write queued, released, or stopping
    std::condition_variable drained;  // a write finished
    std::deque<Entry> queue;
    // Kept here during the disk write so that Pending can still return its bytes and Flush can
    // tell that work remains.
    std::optional<Entry> writing;  // taken by the thread, not finished yet
    std::vector<Finished> finished;
    std::atomic<bool> anyFinished{false};
    bool enabled = false;
    bool stopping = false;
    bool held = false;
    std::thread thread;
};

/// Lives as long as the process: the thread is stopped by SetEnabled(false), never by a
/// static destructor racing it at exit.
State& Shared() {
    static State* state = new State();
    return *state;
}

// Turns an exception into its message, so a failed write reaches the callback instead of ending
// the worker; success returns an empty string.
std::string Attempt(const std::filesystem::path& path, const std::string& bytes) {
    try {
        SafeFile::WriteAtomically(path, bytes);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

void Run(State& s) {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(s.mutex);
            // Stopping does not cut the queue short: while entries are left the loop keeps writing
            // them, and the thread returns only once the queue is empty.
            s.wake.wait(lock, [&s] { return (s.stopping && !s.held) || (!s.queue.empty() && !s.held); });
            if (s.queue.empty()) return;  // stopping with nothing left
            s.writing = std::move(s.queue.front());
            s.queue.pop_front();
            entry.path = s.writing->path;
            // Copied, not moved, because Pending may read the original while the file is being
            // written outside the lock.
            entry.bytes = s.writing->bytes;
        }
        std::string error = Attempt(entry.path, entry.bytes);
        {
            std::lock_guard lock(s.mutex);
            // Callers that joined while it was under way wait on it too (they were folded in).
            s.finished.push_back({std::move(s.writing->done), std::move(error)});
            s.writing.reset();
            s.anyFinished.store(true);
        }
        s.drained.notify_all();
    }
}

void Tell(std::vector<Finished> finished) {
    for (Finished& f : finished) {
        for (AtomicWriteQueue::Done& done : f.done) {
            if (done) done(f.error);
        }
    }
}

}  // namespace

void AtomicWriteQueue::SetEnabled(bool enabled) {
    State& s = Shared();
    if (enabled == s.enabled) return;
    if (enabled) {
        s.stopping = false;
        s.enabled = true;
        s.thread = std::thread([&s] { Run(s); });
        return;
    }
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        // A hold left in place would keep the worker asleep and the join below waiting.
        s.held = false;
    }
    s.wake.notify_all();
    s.thread.join();
    s.enabled = false;
    // The last outcomes are told with the queue already disabled, so a Write made from a callback
    // goes straight to disk.
    Poll();
}

bool AtomicWriteQueue::Enabled() { return Shared().enabled; }

void AtomicWriteQueue::Write(const std::filesystem::path& path, std::string bytes, Done done) {
    State& s = Shared();
    Poll();
    if (!s.enabled) {
        const std::string error = Attempt(path, bytes);
        if (done) done(error);
        return;
    }
    {
        std::lock_guard lock(s.mutex);
        for (Entry& waiting : s.queue) {
            if (waiting.path != path) continue;
            // Newer bytes replace the waiting ones while callbacks add up: if A and then B are
            // queued for one path, B is written once and both callers hear of it. Only waiting
            // entries are matched; a path already being written gets a new entry, written
            // afterwards.
            waiting.bytes = std::move(bytes);
            if (done) waiting.done.push_back(std::move(done));
            return;
        }
        Entry entry{path, std::move(bytes), {}};
        if (done) entry.done.push_back(std::move(done));
        s.queue.push_back(std::move(entry));
    }
    s.wake.notify_one();
}

std::optional<std::string> AtomicWriteQueue::Pending(const std::filesystem::path& path) {
    State& s = Shared();
    if (!s.enabled) return std::nullopt;
    std::lock_guard lock(s.mutex);
    // The queue is searched first because an entry waiting there is newer than the one being
    // written for the same path.
    for (const Entry& waiting : s.queue) {
        if (waiting.path == path) return waiting.bytes;
    }
    if (s.writing && s.writing->path == path) return s.writing->bytes;
    return std::nullopt;
}

void AtomicWriteQueue::Poll() {
    State& s = Shared();
    if (!s.anyFinished.load()) return;
    std::vector<Finished> finished;
    {
        std::lock_guard lock(s.mutex);
        finished.swap(s.finished);
        // Cleared under the same lock as the swap, so an outcome added later raises the flag again
        // and is not lost.
        s.anyFinished.store(false);
    }
    // Called without the mutex, so a callback may itself call Write or Poll.
    Tell(std::move(finished));
}

void AtomicWriteQueue::Flush() {
    State& s = Shared();
    if (s.enabled) {
        std::unique_lock lock(s.mutex);
        if (s.held) {
            // Flush ends a hold, since the worker would otherwise never empty the queue; writes
            // stay released until Hold is called again.
            s.held = false;
            s.wake.notify_all();
        }
        s.drained.wait(lock, [&s] { return s.queue.empty() && !s.writing; });
    }
    Poll();
}

void AtomicWriteQueue::Hold(bool held) {
    State& s = Shared();
    {
        std::lock_guard lock(s.mutex);
        s.held = held;
    }
    s.wake.notify_all();
}

}  // namespace engine
