#pragma once

#include <string>
#include <vector>

#include "engine/platform/IAnalyticsClient.h"

namespace engine {

/// An analytics client that keeps every event in memory, for tests to read back.
class RecordingAnalyticsClient final : public IAnalyticsClient {
public:
    /// One reported event.
    struct Event {
        std::string name;        ///< the event name
        AnalyticsParams params;  ///< its parameters, in order
    };

    /// Keeps the event.
    void ReportEvent(const std::string& name, const AnalyticsParams& params) override {
        _events.push_back(Event{name, params});
    }

    /// Every event reported, in order.
    const std::vector<Event>& Events() const { return _events; }
    /// The last event reported. Fails loudly when there is none.
    const Event& Last() const { return _events.at(_events.size() - 1); }
    /// Forgets the events so far.
    void Clear() { _events.clear(); }

private:
    std::vector<Event> _events;
};

}  // namespace engine
