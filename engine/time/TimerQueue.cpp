#include "engine/time/TimerQueue.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {

// Shared between a queue and its handles, so a handle that outlives its queue is inert.
struct TimerHandle::Shared {
    std::vector<std::uint64_t> pending;  // ids not yet fired or cancelled, kept sorted
    std::uint64_t nextId = 1;

    bool IsPending(std::uint64_t id) const { return std::binary_search(pending.begin(), pending.end(), id); }
    void Remove(std::uint64_t id) {
        auto it = std::lower_bound(pending.begin(), pending.end(), id);
        if (it != pending.end() && *it == id) pending.erase(it);
    }
};

void TimerHandle::Cancel() {
    if (auto shared = _queue.lock()) shared->Remove(_id);
}

bool TimerHandle::IsPending() const {
    auto shared = _queue.lock();
    return shared && shared->IsPending(_id);
}

TimerQueue::TimerQueue(const Clock& clock) : _clock(clock), _shared(std::make_shared<TimerHandle::Shared>()) {}

TimerQueue::~TimerQueue() = default;

TimerHandle TimerQueue::Schedule(float seconds, TimerCallback callback, TimeKind kind) {
    const std::uint64_t id = _shared->nextId++;
    _entries.push_back(Entry{id, _clock.Now(kind) + static_cast<double>(std::max(seconds, 0.0f)), kind,
                             std::move(callback)});
    _shared->pending.push_back(id);  // ids grow, so the list stays sorted
    return TimerHandle(_shared, id);
}

void TimerQueue::Tick() {
    // Take out what is due first: callbacks may schedule or cancel timers.
    _due.clear();
    auto isDue = [this](const Entry& e) {
        return !_shared->IsPending(e.id) || _clock.Now(e.kind) >= e.due;
    };
    for (Entry& e : _entries) {
        if (isDue(e) && _shared->IsPending(e.id)) _due.push_back(std::move(e));
    }
    std::erase_if(_entries, isDue);
    // Ids are unique, so the order is total and a plain sort (which needs no buffer) is stable.
    std::sort(_due.begin(), _due.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
    for (Entry& e : _due) {
        if (!_shared->IsPending(e.id)) continue;  // cancelled by an earlier callback
        _shared->Remove(e.id);
        try {
            e.callback();
        } catch (const std::exception& ex) {
            Log::Error(std::string("timer callback failed: ") + ex.what());
        } catch (...) {
            Log::Error("timer callback failed with a non-standard exception");
        }
    }
    _due.clear();
}

std::size_t TimerQueue::PendingCount() const { return _shared->pending.size(); }

}  // namespace engine
