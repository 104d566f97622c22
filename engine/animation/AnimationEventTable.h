#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationEvent.h"

namespace engine {

class AnimationEventReceiver;

/// The animation-event operations of one component class, by name. Built once per class
/// (see AnimationEventReceiverOf) and only read afterwards, so dispatch allocates nothing.
class AnimationEventTable {
public:
    /// Calls one operation on a receiver of the class the table was built for.
    using Invoker = std::function<void(AnimationEventReceiver& receiver, const AnimationEvent& event)>;

    /// Registers `invoker` under `operation`, replacing an earlier one of the same name.
    void Add(std::string operation, Invoker invoker);
    /// The invoker registered under `operation`, or nullptr.
    const Invoker* Find(std::string_view operation) const;
    /// Number of registered operations.
    std::size_t Size() const { return _entries.size(); }

private:
    struct Entry {
        std::string operation;
        Invoker invoke;
    };
    // A class answers to a handful of names: a flat scan is cheapest.
    std::vector<Entry> _entries;
};

}  // namespace engine
